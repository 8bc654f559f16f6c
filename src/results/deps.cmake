# The map preview reads the polygons of shapefiles with shapelib (libshp-dev).
find_path(SHAPELIB_INCLUDE_DIR shapefil.h REQUIRED)
find_library(SHAPELIB_LIBRARY NAMES shp REQUIRED)
target_include_directories(vardex_core PRIVATE ${SHAPELIB_INCLUDE_DIR})
target_link_libraries(vardex_core PUBLIC ${SHAPELIB_LIBRARY})
