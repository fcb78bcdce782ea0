# The colour button's font search (40.0 down to 10.1 points) and the repaint of a whole-painted
# frame tab control with eight tabs at 1280 pixels, with and without its cached backgrounds.
if(TARGET core)
  pellix_add_benchmark(tabs_buttons_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tabs_buttons_bench.cpp LIBS core)
endif()
