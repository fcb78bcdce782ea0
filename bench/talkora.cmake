# The recorded voice: loading index files of growing size, file-name lookups, loading clips into
# the multi-file player against decoding them with libmpg123, the gap between play-list items.
if(TARGET talkora)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TALKORA_BENCH_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  pellix_add_benchmark(talkora_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/talkora_bench.cpp
    LIBS talkora PkgConfig::TALKORA_BENCH_MPG123)
endif()
