# Shared build settings and the helpers every folder uses.

add_compile_options(-Wall -Wextra)

# Optimised builds are hardened the way the building machine's dpkg-buildflags harden a Debian
# package, so a package built on a release carries that release's protections (Debian 13 adds
# stack clash and, on amd64, control-flow protection to Debian 12's): stack protector, checked
# string and memory calls, format checks, a read-only relocation table. Only those flags are
# taken, not its optimisation or paths, and the table is always bound at start. Without
# dpkg-buildflags, Debian 12's set. The sanitizers check memory calls themselves, and fortified
# calls would hide accesses from them, so their builds leave _FORTIFY_SOURCE out. Paths in the
# binaries (__FILE__ in log lines, debug information) are relative to the source tree, wherever
# it was built.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(hardening -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2)
  set(hardening_link "")
  find_program(PELLIX_DPKG_BUILDFLAGS dpkg-buildflags)
  if(PELLIX_DPKG_BUILDFLAGS)
    set(flags "")
    foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
      execute_process(COMMAND ${PELLIX_DPKG_BUILDFLAGS} --get ${kind} OUTPUT_VARIABLE got
        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
      if(result EQUAL 0)
        separate_arguments(got UNIX_COMMAND "${got}")
        list(APPEND flags ${got})
      endif()
    endforeach()
    set(hardening ${flags})
    list(FILTER hardening INCLUDE REGEX "^(-fstack-protector|-fstack-clash-protection|-fcf-protection|-mbranch-protection=|-Wformat|-Werror=format-security|-D_FORTIFY_SOURCE=)")
    set(hardening_link ${flags})
    list(FILTER hardening_link INCLUDE REGEX "^-Wl,-z,")
  endif()
  if(PELLIX_SANITIZE OR PELLIX_FUZZ)
    list(FILTER hardening EXCLUDE REGEX "^-D_FORTIFY_SOURCE=")
  else()
    # Over whatever level the compiler itself sets.
    list(TRANSFORM hardening REPLACE "^-D_FORTIFY_SOURCE=" "-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=")
  endif()
  list(APPEND hardening_link -Wl,-z,relro -Wl,-z,now)
  list(REMOVE_DUPLICATES hardening_link)
  # The packages' hardening check reads which protections the programs must show.
  set(PELLIX_HARDENING_FLAGS "${hardening};${hardening_link}" CACHE INTERNAL "Hardening flags of optimised builds")
  add_compile_options(${hardening})
  add_link_options(${hardening_link})
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# One build serves tests and fuzzing: with both switches on (clang), every object carries the
# sanitizers and the fuzzer's coverage hooks; test programs link them plainly, fuzz programs add
# libFuzzer's driver. Every sanitizer report stops the program, so a finding fails the run.
if(PELLIX_SANITIZE OR PELLIX_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# What a sanitizer build's debug information is read for is the file and line of every frame in a
# report; clang's line tables give that, inlined frames included, for a sixth less processor time
# per file and a third smaller objects, which the linker feels too. They name an inlined function
# without its class, though, and tests check the names in their own reports: test programs (every
# target that links GoogleTest, PELLIX_FULL_DEBUG_INFO, set in pellix_precompile_headers) keep the
# full information. A debugger's full information everywhere: -DPELLIX_SANITIZE_DEBUG_INFO=-g.
set(PELLIX_SANITIZE_DEBUG_INFO -gline-tables-only CACHE STRING
  "Debug information of a clang sanitizer build's libraries and programs other than tests (empty: the build type's)")
if((PELLIX_SANITIZE OR PELLIX_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND PELLIX_SANITIZE_DEBUG_INFO)
  add_compile_options("$<$<AND:$<CONFIG:RelWithDebInfo,Debug>,$<NOT:$<BOOL:$<TARGET_PROPERTY:PELLIX_FULL_DEBUG_INFO>>>>:${PELLIX_SANITIZE_DEBUG_INFO}>")
endif()

# A test program's own files (every target that links GoogleTest) are not optimised in a clang
# sanitizer build: their work is done in the libraries, which stay optimised, while their large
# test functions took the optimiser half of each file's time and nearly half the whole build's.
if((PELLIX_SANITIZE OR PELLIX_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("$<$<AND:$<CONFIG:RelWithDebInfo,Release>,$<BOOL:$<TARGET_PROPERTY:PELLIX_FULL_DEBUG_INFO>>>:-O0>")
endif()

if(PELLIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PELLIX_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# LLVM's linker where clang can use it: GNU ld took twice its processor time (and three times its
# wall time) for each sanitized test program with its debug information.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld PELLIX_HAVE_LLD)
  if(PELLIX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

set(PELLIX_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "QT_QPA_FONTDIR=/usr/share/fonts/truetype"
  "LC_NUMERIC=C"
  # intercept_tls_get_addr=0: up to LLVM 16 and GCC 13 the runtime's __tls_get_addr hook takes a
  # dynamic TLS block that happens to start 16 bytes into a page for a pre-2.25 glibc block and
  # reads a made-up range from it; LeakSanitizer's tracer then dies at exit ("Tracer caught
  # signal 11") now and then in processes that dlopen libraries with thread-local data. The
  # blocks stay reachable through the thread's own vector, so no leak goes unseen.
  "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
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
# smaller targets take one only where it is built for others anyway. Nothing else changes: same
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

# Whether <target> links <lib>, itself or through the libraries it links (their public links).
function(_pellix_links target lib out)
  set(seen "")
  set(todo ${target})
  set(first TRUE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(first)
      get_target_property(links ${t} LINK_LIBRARIES)
      set(first FALSE)
    else()
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    if(${lib} IN_LIST links)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    list(APPEND todo ${links})
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# A precompiled header is built once per family of targets whose flags clang accepts it with:
# libraries (-fPIC) or programs (-fPIE), with the window layer's Qt modules or without Qt, with
# GoogleTest or without. Each family's header comes from a one-file object library that links
# only what every member links, so it defines no macro a member lacks; members differing in
# their own defines (PELLIX_*, *_EXPORTS) reuse it. Built per target, the same header cost
# 10-13 s of processor time 27 times over. Built once, the window-layer families' header can
# afford the platform headers nearly all their files include (cmake/pch/Platform.h), which
# saved 1.5-2 s of each such file.
function(_pellix_pch_family out kind qt gtest)
  set(name pellix_pch_${kind}_${qt}_${gtest})
  set(${out} ${name} PARENT_SCOPE)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/Family.cpp)
  if(kind STREQUAL "program")
    # An object library is compiled as a library's code; the programs of the family are not.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  if(qt STREQUAL "qt")
    # The folders found Qt for themselves; its targets are seen only where it was found.
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
  if(gtest STREQUAL "gtest")
    target_link_libraries(${name} PRIVATE GTest::gtest)
    set_target_properties(${name} PROPERTIES PELLIX_FULL_DEBUG_INFO ON)
  endif()
  _pellix_pch_headers(headers ${gtest} ${qt})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

function(_pellix_pch_headers out gtest qt)
  set(pch ${PROJECT_SOURCE_DIR}/cmake/pch)
  set(headers ${pch}/Std.h ${pch}/Qt.h)
  if(gtest STREQUAL "gtest")
    list(APPEND headers ${pch}/GTest.h)
  endif()
  if(qt STREQUAL "qt")
    list(APPEND headers ${pch}/Platform.h)
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# CMake marks a precompiled header a system header, which would silence the warnings of our own
# headers in it; the outside ones are system headers by their folders anyway.
set(CMAKE_PCH_PROLOGUE "")

# The family of <t> in <out_family> (kind;qt;gtest), empty for a target whose Qt modules,
# position independence or symbol visibility no family shares; plain or gtest in <out_gtest>.
function(_pellix_pch_family_of t out_family out_gtest)
  _pellix_links(${t} GTest::gtest gtest)
  if(gtest)
    set(gtest gtest)
  else()
    set(gtest plain)
  endif()
  set(${out_gtest} ${gtest} PARENT_SCOPE)
  set(${out_family} "" PARENT_SCOPE)
  _pellix_links(${t} Qt6::Widgets widgets)
  _pellix_links(${t} Qt6::Core core)
  get_target_property(pic ${t} POSITION_INDEPENDENT_CODE)
  get_target_property(hidden ${t} CXX_VISIBILITY_PRESET)
  if(widgets)
    set(qt qt)
  elseif(NOT core)
    set(qt noqt)
  else()
    return()
  endif()
  if(NOT pic OR hidden)
    return()
  endif()
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(kind program)
  else()
    set(kind library)
  endif()
  set(${out_family} "${kind};${qt};${gtest}" PARENT_SCOPE)
endfunction()

function(pellix_precompile_headers)
  # Clang's headers only: gcc's are five times the size (about 175 MB a Qt target), and the gcc
  # builds (the program's Release build, the benchmarks) are not the ones run again and again.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  _pellix_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(small "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count EQUAL 0)
      continue()
    endif()
    _pellix_links(${t} GTest::gtest gtest)
    if(gtest)
      set_target_properties(${t} PROPERTIES PELLIX_FULL_DEBUG_INFO ON)
    endif()
    if(count LESS PELLIX_PCH_MIN_SOURCES)
      list(APPEND small ${t})
      continue()
    endif()
    _pellix_pch_family_of(${t} family gtest)
    if(NOT family)
      # Another set of Qt modules, code built without -fPIC/-fPIE or with hidden symbols (clang
      # refuses a header built otherwise): a header of its own.
      _pellix_pch_headers(headers ${gtest} other)
      target_precompile_headers(${t} PRIVATE ${headers})
      continue()
    endif()
    _pellix_pch_family(name ${family})
    set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${name})
  endforeach()
  # A target of one or two files (fuzzers, demos, stand-ins) takes a header already built for a
  # family it fits: loading it costs far less than parsing the headers it replaces. A header of
  # its own would cost more than it saves.
  foreach(t IN LISTS small)
    _pellix_pch_family_of(${t} family gtest)
    if(family)
      list(JOIN family _ suffix)
      if(TARGET pellix_pch_${suffix})
        set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM pellix_pch_${suffix})
      endif()
    endif()
  endforeach()
endfunction()
