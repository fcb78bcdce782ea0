# The registry hive reader: any bytes in, a hive that writes back stably.
pellix_add_fuzzer(registry_hive_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_hive_fuzz.cpp LIBS platform_base)
