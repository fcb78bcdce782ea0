# Damaged registry hive files (machine hive and overlay) opened by a store and walked through its
# lookups; the hive text writes back stably.
pellix_add_fuzzer(registry_hive_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_hive_fuzz.cpp LIBS platform_base)
