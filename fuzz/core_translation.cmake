# Translation tables ("<code>.csv") from arbitrary bytes.
pellix_add_fuzzer(translation_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/translation_fuzz.cpp LIBS core)
