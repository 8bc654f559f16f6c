# The installed layout, the same from any prefix (and from a moved copy):
#   lib/vardex/    the program folder: vardex, vardex-cli, the engines, the
#                  analysers and the sorter, side by side as in the build's bin/
#   bin/           vardex and vardex-cli, relative symbolic links into lib/vardex
#                  (the programs resolve their own folder through the link)
#   share/vardex/  the shared files: the analyser dictionary and every folder of
#                  data/ (stop-word lists, sentiment lists, sample corpus, ...)
# The programs find share/vardex as "../../share/vardex" from their folder
# (src/platform/paths.cpp); a build tree offers the same files in
# build/share/vardex (a link to the sources' data/) and beside its programs.
include(GNUInstallDirs)
set(VARDEX_INSTALL_PROGRAM_DIR lib/vardex)
set(VARDEX_INSTALL_DATA_DIR share/vardex)
# Folders of data/ that only the tests and benchmarks read.
set(VARDEX_DATA_NOT_INSTALLED analyser)
# The commands put on the PATH.
set(VARDEX_PATH_COMMANDS vardex vardex-cli vardex-lda-mpi)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/share/vardex SYMBOLIC)

# Every folder of data/ but the test lists, read when installing, so that a
# new folder is installed without touching this file.
set(exclude_args)
foreach(name IN LISTS VARDEX_DATA_NOT_INSTALLED)
  list(APPEND exclude_args PATTERN ${name} EXCLUDE)
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${VARDEX_INSTALL_DATA_DIR} ${exclude_args})

# vardex_install_data(<file>...): shared files the build generates (such as
# the analyser dictionary), installed into share/vardex. In the build tree
# they stay beside the programs, where the same lookup finds them.
function(vardex_install_data)
  install(FILES ${ARGN} DESTINATION ${VARDEX_INSTALL_DATA_DIR})
endfunction()

# Collects the targets of a directory and of all its subdirectories.
function(vardex_collect_targets dir var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vardex_collect_targets(${sub} found)
    list(APPEND targets ${found})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# Installs into the program folder every executable and shared library built
# into the build's bin/ (outside tests/ and bench/), so that a new engine or
# tool is installed without an edit here. A target that lands in bin/ but
# is not part of the installed program sets the property VARDEX_INSTALL OFF.
# Runs at the end of the top directory, when every target exists.
function(vardex_install_program_folder)
  vardex_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(installed)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(out ${target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      get_target_property(out ${target} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(wanted ${target} VARDEX_INSTALL)
    if(NOT out STREQUAL VARDEX_BIN_DIR OR source_dir MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)"
       OR (NOT wanted STREQUAL "wanted-NOTFOUND" AND NOT wanted))
      continue()
    endif()
    # A statically linked program has no run path for the install to rewrite.
    get_target_property(link_options ${target} LINK_OPTIONS)
    if("-static" IN_LIST link_options)
      set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${VARDEX_INSTALL_PROGRAM_DIR}
                              LIBRARY DESTINATION ${VARDEX_INSTALL_PROGRAM_DIR})
    list(APPEND installed ${target})
  endforeach()

  # The commands on the PATH: relative links, made in the build tree and
  # installed as links, so the tree can be moved.
  file(RELATIVE_PATH to_programs /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${VARDEX_INSTALL_PROGRAM_DIR})
  foreach(command IN LISTS VARDEX_PATH_COMMANDS)
    if(TARGET ${command} AND command IN_LIST installed)
      set(link ${CMAKE_BINARY_DIR}/path-commands/${command})
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/path-commands)
      file(CREATE_LINK ${to_programs}/${command} ${link} SYMBOLIC)
      install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  string(REPLACE ";" " " installed "${installed}")
  message(STATUS "Programs installed into ${VARDEX_INSTALL_PROGRAM_DIR}: ${installed}")
endfunction()
