# Read by cpack before it packs: the time the packages' files carry. A SOURCE_DATE_EPOCH the
# caller gives wins; otherwise it is the last commit's, so that two packs of one tree are the
# same bytes. Outside a git tree the files keep their own times.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  find_program(pellix_git git)
  if(pellix_git)
    execute_process(COMMAND ${pellix_git} -C "${CPACK_PELLIX_SOURCE_DIR}" log -1 --format=%ct
      RESULT_VARIABLE pellix_git_result OUTPUT_VARIABLE pellix_commit_time ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(pellix_git_result EQUAL 0 AND pellix_commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} "${pellix_commit_time}")
    endif()
  endif()
  if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    message(STATUS "Not a git tree and no SOURCE_DATE_EPOCH: the packages carry the files' own times")
  endif()
endif()
