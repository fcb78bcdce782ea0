# The reading-text file reader (".qby").
if(TARGET core AND TARGET boxtree)
  pellix_add_fuzzer(qby_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/qby_fuzz.cpp LIBS core boxtree)
endif()
