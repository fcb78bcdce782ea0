# Learner profiles from arbitrary bytes.
if(TARGET pellix_doc)
  pellix_add_fuzzer(profile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp LIBS pellix_doc)
endif()
