# Turns text files into a C++ source of byte arrays, at build time, so that
# the programs carry them (the coverage report's page files, the plotting
# library):
#   cmake -DOUTPUT=file.cc -DNAMESPACE=ns -DFILES="kName=path|kOther=path" -P embed.cmake
# Each kName becomes `extern const std::string_view kName` in NAMESPACE. A
# source-map comment (`sourceMappingURL=`) is left out: the map is not
# embedded, and a page that named it would ask for a file it does not have.
cmake_minimum_required(VERSION 3.20)

set(body "")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${entry}" ${from} -1 path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "embed: ${path} is missing")
  endif()
  file(READ "${path}" text)
  string(REGEX REPLACE "(//|/\\*)# sourceMappingURL=[^\n]*" "" text "${text}")
  get_filename_component(base "${OUTPUT}" NAME)
  set(scratch "${OUTPUT}.${name}.tmp")
  file(WRITE "${scratch}" "${text}")
  file(READ "${scratch}" hex HEX)
  file(REMOVE "${scratch}")
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
                     "\\1\n" bytes "${bytes}")
  string(APPEND body "// ${path}\nconst unsigned char ${name}Bytes[] = {\n${bytes}0};\n"
         "}  // namespace\nextern const std::string_view ${name}(\n"
         "    reinterpret_cast<const char*>(${name}Bytes), ${size});\nnamespace {\n\n")
endforeach()

set(new "// Made by cmake/embed.cmake from the files named below; do not edit.\n")
string(APPEND new "#include <string_view>\n\nnamespace ${NAMESPACE} {\nnamespace {\n\n")
string(APPEND new "${body}}  // namespace\n}  // namespace ${NAMESPACE}\n")
# Written only when it changes, so that a build after an unchanged
# configure compiles nothing again.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL new)
  file(WRITE "${OUTPUT}" "${new}")
endif()
