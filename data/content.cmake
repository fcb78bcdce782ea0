# The content a fresh installation reads beside the program, made at build time by make_content:
# the default reading and exercise settings ("Vorlagen"), the reward story ("Bilder") and the
# program's own pictures. Made into the build tree (content/), copied into the program folder so a
# program run from the build finds it, and installed beside the program.
if(NOT TARGET diagnose)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)

add_executable(make_content
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_content.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/content_pictures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/content_settings.cpp)
target_link_libraries(make_content PRIVATE core diagnose Qt6::Gui)

set(content_dir ${CMAKE_BINARY_DIR}/content)
# The registry and the per-user folders point into the build tree, so a build never reads or
# changes a user's settings (the runtime folder too, which Qt's GUI application looks into at its
# start, and warns without); fonts come from the system's TrueType folder, as in the tests.
set(content_home ${CMAKE_BINARY_DIR}/content-home)
add_custom_command(OUTPUT ${content_dir}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${content_dir} ${content_home}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${content_dir} ${content_home}/registry ${content_home}/data
          ${content_home}/config ${content_home}/cache
  COMMAND ${CMAKE_COMMAND} -E env
          PELLIX_REGISTRY_DIR=${content_home}/registry
          HOME=${content_home}
          XDG_DATA_HOME=${content_home}/data
          XDG_CONFIG_HOME=${content_home}/config
          XDG_CACHE_HOME=${content_home}/cache
          XDG_RUNTIME_DIR=${content_home}/runtime
          QT_QPA_PLATFORM=offscreen
          QT_QPA_FONTDIR=/usr/share/fonts/truetype
          LC_NUMERIC=C
          LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0
          $<TARGET_FILE:make_content> ${content_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${content_dir} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMAND ${CMAKE_COMMAND} -E touch ${content_dir}.stamp
  DEPENDS make_content
  COMMENT "Making the program's content"
  VERBATIM)
add_custom_target(pellix_content ALL DEPENDS ${content_dir}.stamp)
install(DIRECTORY ${content_dir}/ DESTINATION share/pellix)

if(PELLIX_TESTS AND TARGET pellix_doc)
  pellix_add_test(content_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/content_test.cpp
    LIBS pellix_doc Qt6::Widgets)
  add_dependencies(content_tests pellix_content)
  target_compile_definitions(content_tests PRIVATE CONTENT_DIR="${content_dir}"
    INSTRUCTIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/Anweisungen")
endif()
