# Arbitrary bytes as a recorded-voice index file (words, sentences, syllables), then lookups on it.
if(TARGET talkora)
  pellix_add_fuzzer(talkora_index_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/talkora_index_fuzz.cpp LIBS talkora)
  # Arbitrary bytes as a RIFF/WAVE image for the static sound buffer.
  pellix_add_fuzzer(talkora_wave_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/talkora_wave_fuzz.cpp LIBS talkora)
endif()
