# A library found by pkg_check_modules(<prefix> ... IMPORTED_TARGET) that the
# target compiles against but loads itself on first use (core/SharedLibrary):
# its headers and flags, no link, and the file name the dynamic loader looks
# for (the library's SONAME) as the compile definition <define>.
function(gildora_load_on_first_use target prefix define)
  target_include_directories(${target} PRIVATE
    $<TARGET_PROPERTY:PkgConfig::${prefix},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${target} PRIVATE
    $<TARGET_PROPERTY:PkgConfig::${prefix},INTERFACE_COMPILE_OPTIONS>)

  # the library itself is the first of -l names; its file among the ones found
  list(GET ${prefix}_LIBRARIES 0 name)
  set(file "")
  foreach(candidate ${${prefix}_LINK_LIBRARIES})
    get_filename_component(base "${candidate}" NAME)
    if(base MATCHES "^lib${name}\\.so")
      set(file "${candidate}")
      break()
    endif()
  endforeach()
  if(NOT file)
    message(FATAL_ERROR "The shared library of ${name} (pkg-config: ${${prefix}_MODULE_NAME}) was not found "
                        "among: ${${prefix}_LINK_LIBRARIES}")
  endif()
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "objdump is needed to read the SONAME of ${file}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${file}"
                  OUTPUT_VARIABLE dump ERROR_VARIABLE dump_error RESULT_VARIABLE rc)
  string(REGEX MATCH "\n[ \t]*SONAME[ \t]+([^ \t\r\n]+)" found "${dump}")
  set(soname "${CMAKE_MATCH_1}")
  if(NOT rc EQUAL 0 OR NOT soname)
    message(FATAL_ERROR "The SONAME of ${file} could not be read (objdump -p: ${rc} ${dump_error})")
  endif()
  message(STATUS "${name} is loaded on first use as ${soname}")
  target_compile_definitions(${target} PRIVATE ${define}="${soname}")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
