# The print station printing a chapter to PDF beside QPdfWriter drawing the same words directly.
if(TARGET pellix_shell)
  pellix_add_benchmark(print_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp LIBS pellix_shell)
endif()
