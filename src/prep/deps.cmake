# The document readers of the import: ZIP archives (.docx, .odt, .xlsx,
# .ods) through libzip, PDF text through poppler's C++ interface. Both are
# optional: without them the import skips such files with the reason.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP IMPORTED_TARGET libzip)
if(LIBZIP_FOUND)
  target_link_libraries(vardex_core PRIVATE PkgConfig::LIBZIP)
  target_compile_definitions(vardex_core PRIVATE VARDEX_HAVE_LIBZIP=1)
else()
  message(WARNING "libzip not found: .docx, .odt, .xlsx and .ods files will not be read")
endif()
pkg_check_modules(POPPLER_CPP IMPORTED_TARGET poppler-cpp)
if(POPPLER_CPP_FOUND)
  target_link_libraries(vardex_core PRIVATE PkgConfig::POPPLER_CPP)
  target_compile_definitions(vardex_core PRIVATE VARDEX_HAVE_POPPLER=1)
else()
  message(WARNING "poppler-cpp not found: .pdf files will not be read")
endif()
