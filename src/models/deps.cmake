# The BigARTM run controller calls the ARTM engine, linked at load time.
target_link_libraries(vardex_core PUBLIC bigartmdll)
