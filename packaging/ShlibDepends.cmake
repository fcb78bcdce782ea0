# Run by cpack once the package's files are staged: adds to the Depends what the package's
# programs and libraries link, found by one dpkg-shlibdeps pass over them. The package's own
# libraries in usr/lib/pellix are private: they need no entry.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE candidates LIST_DIRECTORIES false "${root}/usr/bin/*" "${root}/usr/lib/*")
set(binaries "")
foreach(f IN LISTS candidates)
  if(NOT IS_SYMLINK "${f}")
    file(READ "${f}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND binaries "${f}")
    endif()
  endif()
endforeach()
if(NOT binaries)
  message(FATAL_ERROR "No programs or libraries in ${root}")
endif()
# dpkg-shlibdeps reads debian/control of the folder it runs in.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${work}/debian")
file(TOUCH "${work}/debian/control")
execute_process(COMMAND dpkg-shlibdeps -O "-l${root}/usr/lib/pellix" --ignore-missing-info ${binaries}
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" found "${output}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${output}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
