# The default word lists of each content language, made at build time by make_wordlists from
# data/wordlists/<lang>.txt into a documents-root image of their own (build tree:
# wordlists/image/Vorlagen/<lang>): the list files, their folder map and "Wortliste.ini".
# install_library puts the image into the documents root as it does the demo library's; installed,
# both images are one folder. The library's image stays what its compile makes.
if(NOT TARGET diagnose)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Gui)

add_executable(make_wordlists ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_wordlists.cpp)
target_link_libraries(make_wordlists PRIVATE core diagnose Qt6::Gui)

set(wordlists_image ${CMAKE_BINARY_DIR}/wordlists/image)
set(wordlists_home ${CMAKE_BINARY_DIR}/wordlists/home)
file(GLOB wordlists_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wordlists/*.txt)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/wordlists/image.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${wordlists_image} ${wordlists_home}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${wordlists_image} ${wordlists_home}/registry ${wordlists_home}/data
          ${wordlists_home}/config ${wordlists_home}/cache
  COMMAND ${CMAKE_COMMAND} -E env
          PELLIX_REGISTRY_DIR=${wordlists_home}/registry
          HOME=${wordlists_home}
          XDG_DATA_HOME=${wordlists_home}/data
          XDG_CONFIG_HOME=${wordlists_home}/config
          XDG_CACHE_HOME=${wordlists_home}/cache
          XDG_RUNTIME_DIR=${wordlists_home}/runtime
          QT_QPA_PLATFORM=offscreen
          LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0
          $<TARGET_FILE:make_wordlists> ${CMAKE_CURRENT_SOURCE_DIR}/wordlists ${wordlists_image}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/wordlists/image.stamp
  DEPENDS make_wordlists ${wordlists_sources}
  COMMENT "Making the default word lists"
  VERBATIM)
add_custom_target(pellix_wordlists ALL DEPENDS ${CMAKE_BINARY_DIR}/wordlists/image.stamp)
install(DIRECTORY ${wordlists_image}/ DESTINATION share/pellix/library)

if(PELLIX_TESTS AND TARGET pellix_doc)
  pellix_add_test(wordlist_content_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/wlex_wordlists_test.cpp
    LIBS pellix_doc Qt6::Widgets)
  add_dependencies(wordlist_content_tests pellix_wordlists)
  target_compile_definitions(wordlist_content_tests PRIVATE WORDLISTS_IMAGE="${wordlists_image}"
    DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endif()
