# Compiling generated German books with the real syllable library and dictionary, against
# splitting the same words and saving the same reading texts by hand.
if(TARGET craftbay AND TARGET hyphora)
  pellix_add_benchmark(craftbay_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/craftbay_bench.cpp LIBS craftbay)
  add_dependencies(craftbay_bench hyphora)
endif()
