# Eigen (header-only) gives the analysis code its eigen-decompositions.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_link_libraries(vardex_core PRIVATE Eigen3::Eigen)
