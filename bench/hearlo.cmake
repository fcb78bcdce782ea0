# Speech input: the onset detector's accuracy on the daemon and its analysis speed, the CPU of a
# minute's recording, and the export's two passes over ten minutes.
if(TARGET hearlo AND TARGET onsetfilter)
  pellix_add_benchmark(hearlo_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hearlo_bench.cpp
    LIBS hearlo onsetfilter_testing)
endif()
