# Arbitrary bytes as an RTF page (and as plain text) into a document, then written back and read
# again.
pellix_add_fuzzer(rtf_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtf_fuzz.cpp LIBS platform_ui)
