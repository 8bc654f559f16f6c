# The analysis pipeline (pipeline.cpp) runs the HDP library in-process.
target_link_libraries(vardex_core PUBLIC kestrel)
