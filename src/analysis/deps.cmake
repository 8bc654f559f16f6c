# The distance sums must be the plain products and sums of their
# definitions, never fused multiply-adds, whatever the target CPU offers.
set_source_files_properties(
  ${CMAKE_CURRENT_SOURCE_DIR}/analysis/solution_compare.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/analysis/word_distances.cpp
  PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

# Eigen (header-only) gives the analysis code its eigen-decompositions.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_link_libraries(vardex_core PRIVATE Eigen3::Eigen)
