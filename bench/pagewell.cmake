# Laying out, paging and painting reading texts in the reading-text control.
if(TARGET pagewell)
  pellix_add_benchmark(pagewell_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagewell_bench.cpp LIBS pagewell)
endif()
# The reading window's pacing on the real clock against a bare precise timer.
if(TARGET pagewell)
  pellix_add_benchmark(reading_pacing_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/reading_pacing_bench.cpp LIBS pagewell)
endif()
