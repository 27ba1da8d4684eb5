# Warnings for every target; they stop the build only with LB_WERROR (on in ./test and CI), so a newer
# compiler's new warning never keeps a packager or a player from building the game.
add_compile_options(-Wall -Wextra -Wpedantic)
if(LB_WERROR)
  add_compile_options(-Werror)
endif()

# No build or source folder inside what is built: __FILE__, assertion texts and debug info (file names and
# the compiler's working folder) name files relative to the source or build tree, so two builds in
# different folders make the same program. The build folder is mapped last, as it often lies inside the
# source folder and the last match wins.
add_compile_options(
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
  "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")

# Hardening, as Debian builds its packages: a stack protector on every function with an array or an
# address taken, stack-clash probes, fortified libc calls, and relocations made
# read-only and bound at start. Only for optimised builds (_FORTIFY_SOURCE needs the optimiser) and not
# under the sanitizers, which do their own checking. Given to what is installed (lb_harden, called in
# cmake/Packaging.cmake), not to the tests, whose ignored results of system() it would make errors.
set(LB_HARDENING_FLAGS)
if(NOT LB_SANITIZE AND NOT LB_FUZZ)
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-protector-strong -fstack-clash-protection)
    string(MAKE_C_IDENTIFIER "LB_HAVE${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      list(APPEND LB_HARDENING_FLAGS ${flag})
    endif()
  endforeach()
endif()
function(lb_harden target)
  if(NOT LB_HARDENING_FLAGS)
    return()
  endif()
  set(optimised "$<NOT:$<CONFIG:Debug>>")
  target_compile_options(${target} PRIVATE "$<${optimised}:${LB_HARDENING_FLAGS}>")
  target_compile_definitions(${target} PRIVATE "$<${optimised}:_FORTIFY_SOURCE=2>")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE "$<${optimised}:LINKER:-z,relro,-z,now>")
  endif()
endfunction()
