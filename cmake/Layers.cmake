# The program in layers: one static library per folder of src/, each linking the layers it builds on.
# Every folder's headers sit behind an include root of their own (a link to the folder, in the build
# tree), so a library sees its own folder and those of the layers it links, and an include of any other
# folder does not compile. SDL, OpenAL, OpenSSL and fontconfig are the platform library's own: linked
# PRIVATE, their include folders never reach a game folder. scripts/check-layers checks the same from
# the sources (no cycle, no library header outside platform/).
#
# Nor do the platform's libraries' headers reach a game folder through the compiler's own search path
# (/usr/include holds SDL2/, AL/, openssl/ and fontconfig/): a game folder compiles with -nostdinc and
# the compiler's system folders given back one by one, where each folder that holds one of those
# libraries is replaced by a mirror in the build tree, a folder of links to all its other entries. The
# mirrors are made again whenever an include folder gains or loses an entry. The CTest test
# "include-roots" compiles probes with each folder's own compile line.
#
#   lb_layer(NAME [DEPENDS LAYER...])   lb_NAME from src/NAME/**/*.cpp, on top of lb_LAYER...

set(LB_PLATFORM_ONLY_HEADERS SDL2 AL openssl fontconfig vorbis ogg curl)

# LB_GAME_INCLUDE_OPTIONS: the compiler's system include folders, in its order, each folder that holds
# a platform-only library mirrored without it (an entry that is itself mirrored links to its mirror).
function(lb_game_include_options)
  set(options)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR NOT CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    message(STATUS "Game folders search the compiler's own include folders; scripts/check-layers guards them")
    set(LB_GAME_INCLUDE_OPTIONS "" PARENT_SCOPE)
    return()
  endif()
  set(root ${CMAKE_BINARY_DIR}/system-include)
  file(REMOVE_RECURSE ${root})
  # First which folders need a mirror, so that one mirror can link to another.
  set(index 0)
  set(mirrored)
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    file(REAL_PATH ${dir} real)
    foreach(name ${LB_PLATFORM_ONLY_HEADERS})
      if(IS_DIRECTORY ${dir}/${name})
        list(APPEND mirrored ${real})
        set(mirror_of_${index} ${root}/${index})
        break()
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(index 0)
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(NOT DEFINED mirror_of_${index})
      list(APPEND options "SHELL:-isystem \"${dir}\"")
    else()
      set(mirror ${mirror_of_${index}})
      file(MAKE_DIRECTORY ${mirror})
      file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
      foreach(entry ${entries})
        get_filename_component(name ${entry} NAME)
        if(name IN_LIST LB_PLATFORM_ONLY_HEADERS)
          continue()
        endif()
        set(target ${entry})
        file(REAL_PATH ${entry} real)
        list(FIND mirrored ${real} other)
        if(NOT other EQUAL -1)
          # The multiarch folder inside /usr/include: reached through its own mirror.
          set(other_index 0)
          foreach(candidate ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
            file(REAL_PATH ${candidate} candidate_real)
            if(candidate_real STREQUAL real AND DEFINED mirror_of_${other_index})
              set(target ${mirror_of_${other_index}})
              break()
            endif()
            math(EXPR other_index "${other_index} + 1")
          endforeach()
        endif()
        file(CREATE_LINK ${target} ${mirror}/${name} SYMBOLIC)
      endforeach()
      list(APPEND options "SHELL:-isystem \"${mirror}\"")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(LB_GAME_INCLUDE_OPTIONS -nostdinc ${options} PARENT_SCOPE)
endfunction()
lb_game_include_options()

function(lb_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPENDS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")  # the browser's side (cmake/Web.cmake)
  add_library(lb_${name} STATIC ${sources})
  target_include_directories(lb_${name} PUBLIC ${root})
  if(NOT name STREQUAL "platform")
    target_compile_options(lb_${name} PRIVATE ${LB_GAME_INCLUDE_OPTIONS})
    set(LB_GAME_FOLDERS ${LB_GAME_FOLDERS} src/${name} PARENT_SCOPE)
  endif()
  foreach(dep ${LAYER_DEPENDS})
    target_link_libraries(lb_${name} PUBLIC lb_${dep})
  endforeach()
endfunction()

# The engine layer.
lb_layer(platform)
target_compile_definitions(lb_platform PRIVATE LB_VERSION="${PROJECT_VERSION}")
target_link_libraries(lb_platform
  PRIVATE PkgConfig::SDL2 OpenAL::OpenAL OpenSSL::Crypto PkgConfig::VORBISFILE CURL::libcurl ${CMAKE_DL_LIBS}
  PUBLIC nlohmann_json::nlohmann_json Threads::Threads)
# SDL_ttf, SDL_image and fontconfig are opened when first called (DrawLibraryCalls.cpp): their headers only.
target_include_directories(lb_platform PRIVATE
  $<TARGET_PROPERTY:PkgConfig::SDL2_DRAW,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::FONTCONFIG,INTERFACE_INCLUDE_DIRECTORIES>)
add_dependencies(lb_platform lb_assets)

# The game, bottom to top.
lb_layer(rules)
lb_layer(services DEPENDS platform)
lb_layer(effects DEPENDS rules services)
lb_layer(pieces DEPENDS effects rules services)
lb_layer(board DEPENDS pieces effects rules services)
lb_layer(ads DEPENDS services)
lb_layer(online DEPENDS services)
lb_layer(debug DEPENDS services)
lb_layer(game DEPENDS ads board effects online pieces rules services)
lb_layer(shell DEPENDS ads debug game online services)
lb_layer(scenes DEPENDS ads board debug effects game online pieces rules services shell)

# Everything, for the program, the tests, the fuzzers and the benchmarks.
add_library(lb_all INTERFACE)
target_link_libraries(lb_all INTERFACE lb_scenes)
