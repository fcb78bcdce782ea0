# Arbitrary bytes as a correction file of the syllable splitter, its words then segmented with
# the corrections read.
if(TARGET hyphora)
  pellix_add_fuzzer(hyphora_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/hyphora_fuzz.cpp LIBS hyphora core platform_base)
endif()
