# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly build (emscripten). It takes Eigen and nlohmann-json, both header-only, from
# the host's packages. Their own CMake packages name /usr/include, which would
# put the host's C library before emscripten's: a folder of links to these two
# libraries alone stands in for it.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(link IN ITEMS eigen3/Eigen nlohmann)
  get_filename_component(name ${link} NAME)
  if(NOT EXISTS /usr/include/${link})
    message(FATAL_ERROR "/usr/include/${link} is missing: install libeigen3-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK /usr/include/${link} ${host_headers}/${name} SYMBOLIC)
endforeach()
foreach(target IN ITEMS Eigen3::Eigen nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers})
endforeach()
# Its libc++ (3.1.6) lacks C++20's stop tokens and std::jthread, and the
# conversions of floating-point values to and from text: stand-ins, in every file.
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/compat/stop_token_compat.h"
  "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/compat/float_charconv_compat.h")
