# The picture decoding both CEnBitmap::LoadImageA forms share (BMP, GIF, ICO, JPEG by content).
if(TARGET core)
  pellix_add_fuzzer(picture_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_fuzz.cpp LIBS core)
endif()
