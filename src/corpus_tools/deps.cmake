# The .xlsx exports write their workbooks with libxlsxwriter (optional:
# without it the choice reports that it was not built in).
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER IMPORTED_TARGET xlsxwriter)
if(XLSXWRITER_FOUND)
  target_link_libraries(vardex_core PRIVATE PkgConfig::XLSXWRITER)
  target_compile_definitions(vardex_core PRIVATE VARDEX_HAVE_XLSXWRITER=1)
else()
  message(WARNING "libxlsxwriter not found: no .xlsx exports")
endif()
