# cmake -DOUTPUT=FILE.cpp -DROOT=DIR -DFILES="a.html;b.js" [-DFUNCTION=PageFiles] -P embed-files.cmake
# Writes a C++ source that holds the files' bytes, each under its name relative
# to ROOT, as FUNCTION() of sim/view/PageFiles.h (a page's files as the
# simulator's servers serve them): the pages are built into the binary.
if(NOT DEFINED FUNCTION)
  set(FUNCTION PageFiles)
endif()
set(contentTypes
  ".html" "text/html; charset=utf-8"
  ".css" "text/css; charset=utf-8"
  ".js" "text/javascript; charset=utf-8"
  ".svg" "image/svg+xml")

set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS FILES)
  get_filename_component(extension ${name} LAST_EXT)
  list(FIND contentTypes ${extension} found)
  if(found LESS 0)
    message(FATAL_ERROR "embed-files: no content type for ${name}")
  endif()
  math(EXPR found "${found} + 1")
  list(GET contentTypes ${found} contentType)
  file(READ ${ROOT}/${name} bytes HEX)
  file(SIZE ${ROOT}/${name} size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  string(APPEND arrays "const char file${index}[] = {${bytes}};\n")
  string(APPEND entries "    {\"/${name}\", \"${contentType}\", {file${index}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.part "// Made by cmake/embed-files.cmake from ${ROOT}; do not edit.
#include \"sim/view/PageFiles.h\"

namespace sim::view {

namespace {

${arrays}
}  // namespace

std::span<const PageFile> ${FUNCTION}() {
  static const PageFile files[] = {
${entries}  };
  return files;
}

}  // namespace sim::view
")
file(COPY_FILE ${OUTPUT}.part ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.part)
