# The DLLs users receive: the same bytes from any checkout in any build folder,
# a version resource made from VERSION, NO_SEH (the plug-in installs no
# structured exception handler), and their DWARF kept in NAME.dll.debug, which
# the stripped DLL names in a debug link.
find_program(LLVM_OBJCOPY llvm-objcopy REQUIRED)
find_program(WINDRES i686-w64-mingw32-windres REQUIRED)

# The Microsoft ABI names an anonymous namespace after a hash of the source
# path the compiler was given, so each source is compiled by the same path from
# every build folder: source/..., through a link to the tree made there.
function(halvenor_relative_sources target)
  set(sourceLink ${CMAKE_BINARY_DIR}/source)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${sourceLink} SYMBOLIC)
  get_target_property(sources ${target} SOURCES)
  set(linked)
  foreach(source ${sources})
    file(RELATIVE_PATH inTree ${PROJECT_SOURCE_DIR} ${source})
    list(APPEND linked ${sourceLink}/${inTree})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${linked})
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    ${PROJECT_SOURCE_DIR}/cmake/relative-source.sh)
endfunction()

# Makes target such a DLL; description is its version resource's FileDescription.
function(halvenor_release_dll target description)
  halvenor_relative_sources(${target})
  target_compile_options(${target} PRIVATE -gdwarf -fdebug-compilation-dir=.
    -ffile-prefix-map=source/= -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp -Wl,--no-seh)

  set(versionName ${target})
  set(versionDescription ${description})
  set(versionRc ${CMAKE_BINARY_DIR}/${target}-version.rc)
  set(versionObject ${CMAKE_BINARY_DIR}/${target}-version.obj)
  configure_file(${PROJECT_SOURCE_DIR}/host/VersionInfo.rc.in ${versionRc} @ONLY)
  add_custom_command(OUTPUT ${versionObject}
    COMMAND ${WINDRES} -O coff ${versionRc} ${versionObject}
    DEPENDS ${versionRc} VERBATIM)
  target_sources(${target} PRIVATE ${versionObject})

  set(dll $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${LLVM_OBJCOPY} --only-keep-debug ${dll} ${dll}.debug
    COMMAND ${LLVM_OBJCOPY} --strip-all --add-gnu-debuglink=${dll}.debug ${dll}
    VERBATIM)
endfunction()
