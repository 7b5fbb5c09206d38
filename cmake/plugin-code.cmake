# Code built from the plug-in's sources, or into the host's Microsoft ABI beside
# it: the Windows target has no C++ standard library, and MinGW's runtime lacks
# the Microsoft runtime's support for exceptions, RTTI and thread-safe statics.
function(halvenor_plugin_code target)
  target_compile_options(${target} PRIVATE
    -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics)
endfunction()
