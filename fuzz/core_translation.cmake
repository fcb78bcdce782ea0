# Translation tables ("<code>.csv") from arbitrary bytes, read from a file into the application's
# tables and looked up.
pellix_add_fuzzer(translation_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/translation_fuzz.cpp LIBS core)
