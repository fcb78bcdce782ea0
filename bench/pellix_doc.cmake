# The learner profile: load and save, and the lists rebuilt from the folders.
if(TARGET pellix_doc)
  pellix_add_benchmark(profile_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_bench.cpp LIBS pellix_doc)
endif()
