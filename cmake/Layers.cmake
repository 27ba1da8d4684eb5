# The program in layers: one static library per folder of src/, each linking the layers it builds on.
# Every folder's headers sit behind an include root of their own (a link to the folder, in the build
# tree), so a library sees its own folder and those of the layers it links, and an include of any other
# folder does not compile. SDL, OpenAL, OpenSSL and fontconfig are the platform library's own: linked
# PRIVATE, their include folders never reach a game folder. scripts/check-layers checks the same from
# the sources (no cycle, no library header outside platform/).
#
#   lb_layer(NAME [DEPENDS LAYER...])   lb_NAME from src/NAME/**/*.cpp, on top of lb_LAYER...

function(lb_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPENDS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")  # the browser's side (cmake/Web.cmake)
  add_library(lb_${name} STATIC ${sources})
  target_include_directories(lb_${name} PUBLIC ${root})
  foreach(dep ${LAYER_DEPENDS})
    target_link_libraries(lb_${name} PUBLIC lb_${dep})
  endforeach()
endfunction()

# The engine layer.
lb_layer(platform)
target_compile_definitions(lb_platform PRIVATE LB_VERSION="${PROJECT_VERSION}")
target_link_libraries(lb_platform
  PRIVATE PkgConfig::SDL2 OpenAL::OpenAL OpenSSL::Crypto ${CMAKE_DL_LIBS}
  PUBLIC nlohmann_json::nlohmann_json Threads::Threads)
# SDL_ttf, SDL_image and fontconfig are opened when first called (DrawLibraryCalls.cpp): their headers only.
target_include_directories(lb_platform PRIVATE
  $<TARGET_PROPERTY:PkgConfig::SDL2_DRAW,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::FONTCONFIG,INTERFACE_INCLUDE_DIRECTORIES>)
add_dependencies(lb_platform lb_assets)

# The game, bottom to top.
lb_layer(rules DEPENDS platform)
lb_layer(services DEPENDS platform)
lb_layer(effects DEPENDS rules services)
lb_layer(pieces DEPENDS effects rules services)
lb_layer(board DEPENDS pieces effects rules services)
lb_layer(ads DEPENDS services)
lb_layer(debug DEPENDS services)
lb_layer(game DEPENDS ads board effects pieces rules services)
lb_layer(shell DEPENDS ads debug game services)
lb_layer(scenes DEPENDS ads board debug effects game pieces rules services shell)

# Everything, for the program, the tests, the fuzzers and the benchmarks.
add_library(lb_all INTERFACE)
target_link_libraries(lb_all INTERFACE lb_scenes)
