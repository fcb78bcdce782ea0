# Arbitrary bytes into the archive reader: strings, counts, class tags and objects.
pellix_add_fuzzer(archive_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive_fuzz.cpp LIBS platform_base)
