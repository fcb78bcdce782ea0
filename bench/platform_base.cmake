# Writing and reading a large archive of strings, counts and objects.
pellix_add_benchmark(archive_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive_bench.cpp LIBS platform_base)
