# Shared build settings and the helpers every folder uses.

add_compile_options(-Wall -Wextra)

# One build serves tests and fuzzing: with both switches on (clang), every object carries the
# sanitizers and the fuzzer's coverage hooks; test programs link them plainly, fuzz programs add
# libFuzzer's driver. Every sanitizer report stops the program, so a finding fails the run.
if(PELLIX_SANITIZE OR PELLIX_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(PELLIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PELLIX_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(PELLIX_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "QT_QPA_FONTDIR=/usr/share/fonts/truetype"
  "LC_NUMERIC=C"
  "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  # Tests never touch the real user's settings or files.
  "PELLIX_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-home/registry"
  "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config"
  "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
  "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache")

# pellix_add_test(<name> SOURCES <files...> LIBS <targets...> [PROPERTIES <ctest properties...>])
# One GoogleTest executable per library; every test case becomes a CTest test. Tests against the
# test script's sound server pass PROPERTIES RESOURCE_LOCK pulse_server.
function(pellix_add_test name)
  if(NOT PELLIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Test discovery passes properties one word each, which would cut a list-valued ENVIRONMENT
  # down to its first entry; running every test (and the discovery) through env keeps it whole.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${PELLIX_TEST_ENVIRONMENT}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
endfunction()

# pellix_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>) inside fuzz/*.cmake
function(pellix_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(pellix_fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY PELLIX_FUZZER_NAMES ${name})
endfunction()

# pellix_add_benchmark(<name> SOURCES <files...> LIBS <targets...>) inside bench/*.cmake
function(pellix_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark pellix_bench_main)
endfunction()

# About a third of a build's processor time went to parsing the same standard, Qt and GoogleTest headers
# in every file. pellix_precompile_headers(), called once after every folder is added, gives each
# target of PELLIX_PCH_MIN_SOURCES C++ files and up a precompiled header of them (cmake/pch);
# smaller targets would spend more on the header than they save. Nothing else changes: same
# sources, flags and warnings. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds every file alone,
# which shows an include a file forgot.
set(PELLIX_PCH_MIN_SOURCES 3 CACHE STRING "Smallest number of C++ files for which a target gets a precompiled header")

function(_pellix_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _pellix_targets_below(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(pellix_precompile_headers)
  # Clang's headers only: gcc's are five times the size (about 175 MB a Qt target), and the gcc
  # builds (the program's Release build, the benchmarks) are not the ones run again and again.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  _pellix_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(pch ${PROJECT_SOURCE_DIR}/cmake/pch)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS PELLIX_PCH_MIN_SOURCES)
      continue()
    endif()
    set(headers ${pch}/Std.h ${pch}/Qt.h)
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs AND "GTest::gtest" IN_LIST libs)
      list(APPEND headers ${pch}/GTest.h)
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    target_precompile_headers(${t} PRIVATE ${headers})
  endforeach()
endfunction()
