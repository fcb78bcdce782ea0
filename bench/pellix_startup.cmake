# The program's start: the time from process start to the first painted main window, and the peak
# memory once a book is selected, beside a bare Qt main window started the same way.
if(TARGET pellix AND TARGET install_library AND TARGET pellix_library)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
  target_link_libraries(bare_window PRIVATE Qt6::Widgets)
  pellix_add_benchmark(startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp LIBS platform_base)
  target_compile_definitions(startup_bench PRIVATE
    PELLIX_PROGRAM="$<TARGET_FILE:pellix>"
    BARE_WINDOW="$<TARGET_FILE:bare_window>"
    INSTALL_LIBRARY="$<TARGET_FILE:install_library>"
    LIBRARY_IMAGE="${CMAKE_BINARY_DIR}/library/image")
  add_dependencies(startup_bench pellix bare_window pellix_library)
endif()
