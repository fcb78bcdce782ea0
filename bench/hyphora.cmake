# Syllables of a 100,000-word German list through the plug-in (type -2) and through libhyphen
# directly, with the Debian German dictionary.
if(TARGET hyphora AND HYPHEN_LIBRARY AND HYPHEN_INCLUDE_DIR)
  pellix_add_benchmark(hyphora_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hyphora_bench.cpp
                       LIBS hyphora hunspell_standin core platform_base ${HYPHEN_LIBRARY})
  target_include_directories(hyphora_bench PRIVATE ${HYPHEN_INCLUDE_DIR})
  target_compile_definitions(hyphora_bench PRIVATE
    HYPHORA_BENCH_DICTIONARY="${HUNSPELL_SYSTEM_DICTIONARIES}/hyph_de_DE.dic")
endif()
