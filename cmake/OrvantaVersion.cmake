# What every program's version block says besides its own name and description.
set(ORVANTA_COMPANY_NAME "Quillmoor Softwares")
set(ORVANTA_PRODUCT_NAME "Orvanta")
set(ORVANTA_COPYRIGHT "Copyright (C) 2003 Quillmoor Softwares. All rights reserved.")

# orvanta_version_block(<target> <description>): gives the program its version
# block, the ELF section .orvanta_version that the version viewer reads. The
# description is stored without the blanks around it.
function(orvanta_version_block target description)
  string(STRIP "${description}" ORVANTA_DESCRIPTION)
  get_target_property(ORVANTA_PROGRAM_NAME ${target} OUTPUT_NAME)
  if(NOT ORVANTA_PROGRAM_NAME)
    set(ORVANTA_PROGRAM_NAME ${target})
  endif()
  foreach(text ORVANTA_DESCRIPTION ORVANTA_PROGRAM_NAME)
    string(REPLACE "\\" "\\\\" ${text} "${${text}}")
    string(REPLACE "\"" "\\\"" ${text} "${${text}}")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_block.cpp.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE platform)
endfunction()
