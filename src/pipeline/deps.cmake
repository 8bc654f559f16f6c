# The analysis pipeline (pipeline_hdp.cpp) runs the HDP library in-process.
target_link_libraries(vardex_core PUBLIC kestrel)
