# What the program folder (build/bin) holds besides the programs, and the
# target that builds the program folder alone: `cmake --build build --target
# programs` builds no test and no benchmark.

# The help page that Help > Contents opens: help/help-server.html in the
# program folder. A changed page is copied again at the next build.
set(ORVANTA_HELP_SOURCE ${PROJECT_SOURCE_DIR}/help/help-server.html)
set(ORVANTA_HELP_PAGE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help/help-server.html)
add_custom_command(
  OUTPUT ${ORVANTA_HELP_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help
  COMMAND ${CMAKE_COMMAND} -E copy ${ORVANTA_HELP_SOURCE} ${ORVANTA_HELP_PAGE}
  DEPENDS ${ORVANTA_HELP_SOURCE}
  COMMENT "Copying the help page into the program folder")
add_custom_target(help_page ALL DEPENDS ${ORVANTA_HELP_PAGE})

# Every executable that is built into the program folder, found in dir and
# below it, so that a new program needs no entry here.
function(orvanta_program_folder_executables dir result)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(type STREQUAL "EXECUTABLE" AND folder STREQUAL CMAKE_RUNTIME_OUTPUT_DIRECTORY)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    orvanta_program_folder_executables(${subdirectory} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

orvanta_program_folder_executables(${PROJECT_SOURCE_DIR} ORVANTA_PROGRAMS)
add_custom_target(programs)
add_dependencies(programs ${ORVANTA_PROGRAMS} help_page)
