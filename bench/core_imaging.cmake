# Every pixel processor, and the transparent, blended and sub-pixel drawing against a plain BitBlt,
# on 256 x 192 and 1024 x 768 pictures.
if(TARGET core)
  pellix_add_benchmark(imaging_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/imaging_bench.cpp LIBS core)
endif()
