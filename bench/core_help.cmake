# Loading a help page with links (text size and number of page titles), and reading RTF against
# reading the same text as plain text.
if(TARGET core)
  pellix_add_benchmark(help_page_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/help_page_bench.cpp LIBS core)
endif()
