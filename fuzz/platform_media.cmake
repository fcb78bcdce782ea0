# Arbitrary bytes as a sound file for the graph's file source (RIFF PCM, RIFF mp3, bare mp3).
pellix_add_fuzzer(sound_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_file_fuzz.cpp LIBS platform_media)
