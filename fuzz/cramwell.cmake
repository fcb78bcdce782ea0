# Arbitrary bytes into the block unpacker, with a bounded target.
pellix_add_fuzzer(cramwell_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/cramwell_fuzz.cpp LIBS cramwell)
