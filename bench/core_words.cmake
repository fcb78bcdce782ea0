# Loading, saving and sentence counting of long reading texts.
if(TARGET core)
  pellix_add_benchmark(reading_text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/reading_text_bench.cpp LIBS core)
endif()
