# Loading the Debian German hyphenation dictionary: from its patterns (writing the compiled
# cache), from the compiled cache, and with libhyphen's own hnj_hyphen_load.
if(TARGET hunspell_standin AND HYPHEN_LIBRARY AND HYPHEN_INCLUDE_DIR)
  pellix_add_benchmark(hyphen_cache_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hyphen_cache_bench.cpp
                       LIBS hunspell_standin ${HYPHEN_LIBRARY})
  target_include_directories(hyphen_cache_bench PRIVATE ${HYPHEN_INCLUDE_DIR})
  target_compile_definitions(hyphen_cache_bench PRIVATE
    HYPHEN_CACHE_BENCH_DICTIONARY="${HUNSPELL_SYSTEM_DICTIONARIES}/hyph_de_DE.dic")
endif()
