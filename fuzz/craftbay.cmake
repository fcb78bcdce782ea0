# The editor module's readers: ".bsd" projects, "Segmentdata.bin" and chapter text files.
if(TARGET craftbay)
  pellix_add_fuzzer(craftbay_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/craftbay_fuzz.cpp LIBS craftbay)
endif()
