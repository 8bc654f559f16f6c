# The BigARTM run controller calls the ARTM engine, linked at load time.
target_link_libraries(vardex_core PUBLIC bigartmdll)
# The Gibbs LDA engine is loaded at run time; its binding calls it through
# the types of the engine's header.
target_include_directories(vardex_core PRIVATE ${CMAKE_SOURCE_DIR}/engines/gibbsldacore)
