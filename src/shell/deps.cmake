# The settings file (SimpleIni, built by Debian against ICU) and the project
# file (pugixml).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SIMPLEINI REQUIRED IMPORTED_TARGET simpleini)
find_package(pugixml REQUIRED)
target_link_libraries(vardex_core PUBLIC PkgConfig::SIMPLEINI pugixml::pugixml)
