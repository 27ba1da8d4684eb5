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
