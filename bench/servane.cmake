# Network mode between two stations on the test script's database server: a lock's round trip
# and a broadcast's delivery (goal: p99 under 20 ms on loopback).
if(TARGET servane AND TARGET servane_station)
  pellix_add_benchmark(servane_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/servane_bench.cpp LIBS platform_base)
  target_compile_definitions(servane_bench PRIVATE SERVANE_STATION="$<TARGET_FILE:servane_station>")
  add_dependencies(servane_bench servane servane_station)
else()
  message(STATUS "servane_bench is not built: it needs the servane library and its servane_station")
endif()
