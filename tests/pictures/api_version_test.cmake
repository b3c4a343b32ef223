# SPDX-License-Identifier: GPL-3.0-or-later
# The picture module's version follows its API header and every project
# header it includes, however deep, and the project's version; a header it
# does not include, or a system header, leaves it as it was.
# Run: cmake -DSOURCE=<project root> -DWORK=<empty folder> -P api_version_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/api_version.cmake)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/pictures/api.h "#pragma once\n#include \"report/content.h\"\n#include <string>\n")
file(WRITE ${WORK}/report/content.h "#include \"model/state.h\"\nstruct Content { int a; };\n")
file(WRITE ${WORK}/model/state.h "struct State { float x; };\n")
file(WRITE ${WORK}/model/other.h "struct Other {};\n")

macro(fail what)
  message(FATAL_ERROR "${what}")
endmacro()

modalsynth_api_version(first ${WORK} pictures/api.h 1.0 files)
if(NOT first MATCHES "^1\\.0-[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
  fail("not the project's version and 16 hex digits: ${first}")
endif()
list(LENGTH files count)
if(NOT count EQUAL 3)
  fail("the three headers are not all followed: ${files}")
endif()

modalsynth_api_version(again ${WORK} pictures/api.h 1.0)
if(NOT again STREQUAL first)
  fail("the same headers gave another version: ${again}")
endif()
file(WRITE ${WORK}/model/other.h "struct Other { int changed; };\n")
modalsynth_api_version(unrelated ${WORK} pictures/api.h 1.0)
if(NOT unrelated STREQUAL first)
  fail("a header not included changed the version: ${unrelated}")
endif()
modalsynth_api_version(project ${WORK} pictures/api.h 1.1)
if(project STREQUAL first OR NOT project MATCHES "^1\\.1-")
  fail("another project version gave ${project}")
endif()
# A field added two includes deep (the way a type handed across grows).
file(WRITE ${WORK}/model/state.h "struct State { float x; int form; };\n")
modalsynth_api_version(deep ${WORK} pictures/api.h 1.0)
if(deep STREQUAL first)
  fail("a change two includes deep left the version as it was")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the module's version follows its headers")
