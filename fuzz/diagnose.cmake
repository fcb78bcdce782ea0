# The word-list library's readers: settings, list and folder-map archives, and its frames read
# out of an arbitrary tagged-tree frame.
if(TARGET diagnose)
  pellix_add_fuzzer(diagnose_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/diagnose_fuzz.cpp LIBS diagnose)
endif()
