# Books, question files and "Book" frames from arbitrary bytes.
pellix_add_fuzzer(book_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/book_fuzz.cpp LIBS core)
