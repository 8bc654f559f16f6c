# The cleaning of markup decodes every HTML5 named entity: the table is
# generated at build time from python3's html.entities (Debian's python3).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(vardex_entities_inc ${CMAKE_CURRENT_BINARY_DIR}/generated/html_entities.inc)
add_custom_command(
  OUTPUT ${vardex_entities_inc}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/gen_html_entities.py ${vardex_entities_inc}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/gen_html_entities.py
  COMMENT "Generating the HTML5 entity table")
target_sources(vardex_core PRIVATE ${vardex_entities_inc})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/prep/html_text.cpp PROPERTIES OBJECT_DEPENDS
                            ${vardex_entities_inc})
target_include_directories(vardex_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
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
