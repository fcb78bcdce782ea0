# The recorded voice "Halvard", made at build time by make_voice with eSpeak NG (its library and
# voice data) from the default word lists and the demo library's words, divided as the library's
# compile divides them (build tree: voice/TTSWave/<lang>). It is copied into the program folder
# (bin/TTSWave), where the speech object looks by default, and installed into
# share/pellix/TTSWave. Recordings are cached by what made them (voice/cache), so a rebuild
# speaks only new or changed texts.
if(NOT TARGET pellix_wordlists OR NOT TARGET craftbay OR NOT TARGET hyphora)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(ESPEAK_NG IMPORTED_TARGET espeak-ng)
if(NOT ESPEAK_NG_FOUND)
  message(WARNING "eSpeak NG (libespeak-ng-dev) not found: no recorded voice is made (scripts/deps.sh installs it)")
  return()
endif()

add_executable(make_voice ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_voice.cpp)
target_link_libraries(make_voice PRIVATE craftbay core diagnose platform_media Qt6::Gui PkgConfig::ESPEAK_NG)

set(voice_build ${CMAKE_BINARY_DIR}/voice)
file(GLOB voice_book_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/books/*.txt)
set(voice_output ${voice_build}/TTSWave)
add_custom_command(OUTPUT ${voice_build}/voice.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${voice_build}/home/registry ${voice_build}/home/data
          ${voice_build}/home/config ${voice_build}/home/cache
  COMMAND ${CMAKE_COMMAND} -E env
          PELLIX_REGISTRY_DIR=${voice_build}/home/registry
          HOME=${voice_build}/home
          XDG_DATA_HOME=${voice_build}/home/data
          XDG_CONFIG_HOME=${voice_build}/home/config
          XDG_CACHE_HOME=${voice_build}/home/cache
          XDG_RUNTIME_DIR=${voice_build}/home/runtime
          QT_QPA_PLATFORM=offscreen
          LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0
          $<TARGET_FILE:make_voice> ${CMAKE_CURRENT_SOURCE_DIR}/books ${wordlists_image}/Vorlagen
          ${voice_build}/cache ${voice_output} $<TARGET_FILE_DIR:hyphora>
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/TTSWave
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${voice_output} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/TTSWave
  COMMAND ${CMAKE_COMMAND} -E touch ${voice_build}/voice.stamp
  DEPENDS make_voice hyphora ${CMAKE_BINARY_DIR}/wordlists/image.stamp
          ${voice_book_lists}
  COMMENT "Making the recorded voice"
  VERBATIM)
add_custom_target(pellix_voice ALL DEPENDS ${voice_build}/voice.stamp)
install(DIRECTORY ${voice_output}/ DESTINATION share/pellix/TTSWave)

if(PELLIX_TESTS AND TARGET diagnose)
  set(voice_test_definitions PROGRAM_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}" WORDLISTS_IMAGE="${wordlists_image}"
    LIBRARY_BOOKS="${CMAKE_CURRENT_SOURCE_DIR}/books")
  pellix_add_test(voice_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/voice_test.cpp
    LIBS talkora diagnose platform_ui_testing)
  # Against the test script's sound server, which the sound-server tests take one at a time.
  pellix_add_test(voice_server_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/voice_server_test.cpp
    LIBS talkora diagnose platform_ui_testing PROPERTIES RESOURCE_LOCK pulse_server)
  foreach(t voice_tests voice_server_tests)
    add_dependencies(${t} pellix_voice)
    target_compile_definitions(${t} PRIVATE ${voice_test_definitions})
  endforeach()
endif()
