# The application's trace line and the translation dialog's search.
if(TARGET core)
  pellix_add_benchmark(app_services_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_services_bench.cpp LIBS core)
endif()
