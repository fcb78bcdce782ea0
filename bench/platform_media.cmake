# Sound: the file source against libmpg123 itself, a file graph through the onset filter against
# a plain copy, the CPU a recording takes, the capture's time stamps, memory while a long mp3 plays.
if(TARGET platform_media AND TARGET onsetfilter)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  pkg_check_modules(BENCH_PULSE REQUIRED IMPORTED_TARGET libpulse)
  pellix_add_benchmark(media_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp
    LIBS platform_media onsetfilter_testing PkgConfig::BENCH_MPG123 PkgConfig::BENCH_PULSE)
  # Capture stamps against bursts played through the server, from an idle and a running source.
  pellix_add_benchmark(onset_stamp_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/onset_stamp_bench.cpp
    LIBS platform_media PkgConfig::BENCH_PULSE)
endif()
