# Homework files walked through the program's own classes: the cache, the tasks, a run's results,
# the save and the reopen.
if(TARGET pellix_shell)
  pellix_add_fuzzer(homework_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/homework_fuzz.cpp LIBS pellix_shell)
endif()
