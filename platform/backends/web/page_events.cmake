# Writes the page's event numbers from events.list, once for each side:
#   page_events_write(LIST HEADER SCRIPT)
# HEADER gets a C++ enum (plat::web::PageEvent), SCRIPT an ES module exporting EVENT.
function(page_events_write list header script)
  file(STRINGS ${list} lines)
  set(cpp "")
  set(js "")
  set(number 0)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" name "${line}")
    string(STRIP "${name}" name)
    if(name STREQUAL "")
      continue()
    endif()
    if(NOT name MATCHES "^[A-Z][A-Za-z0-9]*$")
      message(FATAL_ERROR "${list}: \"${name}\" is not an event name")
    endif()
    if(name IN_LIST seen)
      message(FATAL_ERROR "${list}: \"${name}\" is there twice")
    endif()
    list(APPEND seen ${name})
    string(APPEND cpp "  ${name} = ${number},\n")
    string(APPEND js "  ${name}: ${number},\n")
    math(EXPR number "${number} + 1")
  endforeach()
  set(note "Written by the build from platform/backends/web/events.list: edit the list, not this file.")
  file(CONFIGURE OUTPUT ${header} CONTENT
"// ${note}
#pragma once

namespace plat::web {

enum class PageEvent : int {
${cpp}};

} // namespace plat::web
")
  file(CONFIGURE OUTPUT ${script} CONTENT
"// ${note}
export const EVENT = Object.freeze({
${js}});
")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
endfunction()
