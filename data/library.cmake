# The demo library: the sources in books/ compiled with the editor's own pipeline into a
# documents-root image (build tree: library/image). The registry and the per-user folders point
# into the build tree, so a build never reads or changes a user's settings.
if(NOT TARGET craftbay OR NOT TARGET hyphora)
  return()
endif()

add_executable(compile_library ${CMAKE_CURRENT_SOURCE_DIR}/tools/compile_library.cpp)
target_link_libraries(compile_library PRIVATE craftbay)
add_executable(install_library ${CMAKE_CURRENT_SOURCE_DIR}/tools/install_library.cpp)
target_link_libraries(install_library PRIVATE core)

set(library_build ${CMAKE_BINARY_DIR}/library)
set(library_image ${library_build}/image)
file(GLOB_RECURSE library_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/books/*)
add_custom_command(OUTPUT ${library_build}/image.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${library_build}/home
  COMMAND ${CMAKE_COMMAND} -E make_directory ${library_build}/home/registry ${library_build}/home/data
          ${library_build}/home/config ${library_build}/home/cache
  COMMAND ${CMAKE_COMMAND} -E env
          PELLIX_REGISTRY_DIR=${library_build}/home/registry
          HOME=${library_build}/home
          XDG_DATA_HOME=${library_build}/home/data
          XDG_CONFIG_HOME=${library_build}/home/config
          XDG_CACHE_HOME=${library_build}/home/cache
          XDG_RUNTIME_DIR=${library_build}/home/runtime
          QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:compile_library> ${CMAKE_CURRENT_SOURCE_DIR}/books ${library_image}
          ${library_build}/projects $<TARGET_FILE_DIR:hyphora>
  COMMAND ${CMAKE_COMMAND} -E touch ${library_build}/image.stamp
  DEPENDS compile_library hyphora ${library_sources}
  COMMENT "Compiling the demo library"
  VERBATIM)
add_custom_target(pellix_library ALL DEPENDS ${library_build}/image.stamp)
install(DIRECTORY ${library_image}/ DESTINATION share/pellix/library)

if(PELLIX_TESTS)
  # Linked with every library that has resources, so the table check sees all their texts.
  set(library_test_libs core craftbay)
  foreach(lib pagewell pellix_doc pellix_shell talkora hearlo)
    if(TARGET ${lib})
      list(APPEND library_test_libs ${lib})
    endif()
  endforeach()
  pellix_add_test(data_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/library_test.cpp
    LIBS -Wl,--no-as-needed ${library_test_libs} -Wl,--as-needed platform_ui_testing)
  add_dependencies(data_tests pellix_library install_library)
  target_compile_definitions(data_tests PRIVATE
    LIBRARY_IMAGE="${library_image}"
    LIBRARY_BUILD="${library_build}"
    LIBRARY_BOOKS="${CMAKE_CURRENT_SOURCE_DIR}/books"
    COMPILE_LIBRARY="$<TARGET_FILE:compile_library>"
    INSTALL_LIBRARY="$<TARGET_FILE:install_library>"
    SYLLABLE_LIBRARY_DIR="$<TARGET_FILE_DIR:hyphora>"
    CORE_TEST_DATA="${PROJECT_SOURCE_DIR}/core/tests/data"
    CRAFTBAY_TEST_DATA="${PROJECT_SOURCE_DIR}/craftbay/tests/data"
    CRAFTBAY_FAKES="${CMAKE_BINARY_DIR}/craftbay-test"
    CRAFTBAY_BIN="${CMAKE_BINARY_DIR}/bin")
  # The print station prints a demo chapter whose file name holds an umlaut.
  if(TARGET pellix_print_tests)
    add_dependencies(pellix_print_tests pellix_library)
    target_compile_definitions(pellix_print_tests PRIVATE DEMO_LIBRARY="${library_image}")
  endif()
endif()
