# Arbitrary bytes as a learner identity file, and as text for the token, tag and GUID parsers.
pellix_add_fuzzer(core_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_fuzz.cpp LIBS core)
