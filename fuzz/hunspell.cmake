# Arbitrary bytes as a compiled hyphenation cache of the dictionary library.
if(TARGET hunspell_standin)
  pellix_add_fuzzer(hyphen_cache_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/hyphen_cache_fuzz.cpp
                    LIBS hunspell_standin ${HYPHEN_LIBRARY})
  target_include_directories(hyphen_cache_fuzz PRIVATE ${HYPHEN_INCLUDE_DIR})
endif()
