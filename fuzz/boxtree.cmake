# Arbitrary files into the tagged-tree document reader, then the tree operations on what was read.
pellix_add_fuzzer(boxtree_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxtree_fuzz.cpp LIBS boxtree)
