# Saving and opening tagged-tree files (homework-sized and deeply nested) against plain file I/O.
pellix_add_benchmark(boxtree_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxtree_bench.cpp LIBS boxtree)
