# The reading window's text update (appending a word against setting the whole text) and one
# keystroke in the font dialog's name filter.
if(TARGET core)
  pellix_add_benchmark(controls_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/controls_bench.cpp LIBS core)
endif()
