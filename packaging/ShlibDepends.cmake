# Run by cpack once the packages' files are staged, each package's in a folder of its own: adds
# to each package's Depends what its programs and libraries link, found by one dpkg-shlibdeps
# pass over them. The libraries in usr/lib/pellix are the program's own and private: they need
# no entry (the network package names the program's package itself).
set(top "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB stagings LIST_DIRECTORIES true "${top}/*")
set(private_dirs "")
foreach(staging IN LISTS stagings)
  if(IS_DIRECTORY "${staging}/usr/lib/pellix")
    list(APPEND private_dirs "-l${staging}/usr/lib/pellix")
  endif()
endforeach()
# dpkg-shlibdeps reads debian/control of the folder it runs in.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${work}/debian")
file(TOUCH "${work}/debian/control")
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  set(root "${top}/${component}")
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
  execute_process(COMMAND dpkg-shlibdeps -O ${private_dirs} --ignore-missing-info ${binaries}
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps failed for ${component}: ${errors}")
  endif()
  string(REGEX MATCH "shlibs:Depends=([^\n]*)" found "${output}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${component}: ${output}")
  endif()
  string(TOUPPER "${component}" upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
endforeach()
