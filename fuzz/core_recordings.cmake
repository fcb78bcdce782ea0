# Recordings (wave archive forms, time-mark lists, recording lists) and reading statistics
# (archive form, "Statistik" frames, statistics files) from arbitrary bytes.
pellix_add_fuzzer(wave_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_fuzz.cpp LIBS core)
pellix_add_fuzzer(statistik_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/statistik_fuzz.cpp LIBS core)
