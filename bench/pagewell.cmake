# Laying out, paging and painting reading texts in the reading-text control.
if(TARGET pagewell)
  pellix_add_benchmark(pagewell_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagewell_bench.cpp LIBS pagewell)
endif()
