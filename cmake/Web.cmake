# The browser build: the same game compiled with emcc into web/ files (an HTML page, the program's
# JavaScript and WebAssembly, its asset package, the clip generator for a worker, icons and the offline
# worker). Configure with emcmake in a build folder of its own:
#
#   emcmake cmake -S . -B build-web -G Ninja -DLB_WEB_PREFIX=<scripts/build-web-deps --prefix>
#                 -DLB_HOST_BUILD_DIR=<a desktop build folder, for the icon tool>
#
# scripts/build-web does all of that. Only the libraries in LB_WEB_PREFIX and three header-only folders
# (nlohmann-json, tweeny's easings, emscripten's own OpenAL) are seen: never the desktop's /usr/include.
# Sound: the effects are made in the page by tools/gen_audio.cpp (built here too), the music is the
# desktop build's generated loops compressed with sox.

set(LB_WEB_PREFIX "" CACHE PATH "Folder of the emcc-built SDL2, SDL2_ttf, FreeType and libcrypto")
set(LB_HOST_BUILD_DIR "" CACHE PATH "A desktop build folder holding lb_make_icon")
if(NOT LB_WEB_PREFIX OR NOT EXISTS "${LB_WEB_PREFIX}/include/SDL2/SDL.h")
  message(FATAL_ERROR "LB_WEB_PREFIX must name the web libraries' prefix (scripts/build-web-deps --prefix)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(LB_PYFTSUBSET pyftsubset REQUIRED)

set(LB_WEB_SITE "${CMAKE_BINARY_DIR}/site")
set(LB_WEB_ASSETS "${CMAKE_BINARY_DIR}/web-assets")

# Header-only libraries: the prefix carries copies of the two Debian folders; an older prefix without
# them gets each folder linked into one of our own, so nothing else of /usr/include shows either way.
set(LB_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${LB_WEB_HEADERS}")
foreach(dir nlohmann tweeny)
  if(EXISTS "${LB_WEB_PREFIX}/include/${dir}")
    continue()
  elseif(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/deps")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${LB_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

add_compile_options(-Wall -Wextra -Wpedantic -Werror
  # The only coroutine header of this libc++ is the experimental one (see platform/time/Coroutine.h).
  -Wno-deprecated-experimental-coroutine
  # EM_ASM blocks name their arguments $0, $1...
  -Wno-dollar-in-identifier-extension)

# Every source of the engine and the game; a file with a browser twin (X_web.cpp) gives way to it.
file(GLOB_RECURSE LB_WEB_PLATFORM CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
set(LB_WEB_SOURCES)
foreach(src ${LB_WEB_PLATFORM})
  string(REGEX REPLACE "\\.cpp$" "_web.cpp" twin "${src}")
  if(src MATCHES "_web\\.cpp$" OR NOT EXISTS "${twin}")
    list(APPEND LB_WEB_SOURCES ${src})
  endif()
endforeach()
file(GLOB_RECURSE LB_WEB_GAME CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER LB_WEB_GAME EXCLUDE REGEX "/src/platform/")
list(APPEND LB_WEB_SOURCES ${LB_WEB_GAME})

add_executable(loopburst ${LB_WEB_SOURCES} ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_include_directories(loopburst PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(loopburst SYSTEM PRIVATE
  ${LB_WEB_PREFIX}/include/SDL2 ${LB_WEB_PREFIX}/include ${LB_WEB_HEADERS})
target_compile_definitions(loopburst PRIVATE LB_VERSION="${PROJECT_VERSION}")
set(LB_WEB_LIBS)
foreach(lib SDL2_image SDL2_ttf freetype SDL2 crypto)
  set(path "${LB_WEB_PREFIX}/lib/lib${lib}.a")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing: run scripts/build-web-deps")
  endif()
  list(APPEND LB_WEB_LIBS "${path}")
endforeach()
target_link_libraries(loopburst PRIVATE ${LB_WEB_LIBS} openal)
target_link_options(loopburst PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_RUNTIME_METHODS=[FS,ENV,addRunDependency,removeRunDependency,ccall]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sEXIT_RUNTIME=0 -sMAX_WEBGL_VERSION=2
  # HTTP to the score server through the browser (src/platform/net/HttpClient_web.cpp).
  -sFETCH=1
  -sENVIRONMENT=web
  "SHELL:--preload-file ${LB_WEB_ASSETS}@/assets")
set_target_properties(loopburst PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${LB_WEB_SITE}")

# The sound effects are made in the page by the desktop's own generator, in a worker, instead of wave
# files in the download.
add_executable(gen_audio ${CMAKE_SOURCE_DIR}/tools/gen_audio.cpp)
target_link_options(gen_audio PRIVATE -sENVIRONMENT=worker -sMODULARIZE=1 -sEXPORT_NAME=GenAudio
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=[FS,callMain])
set_target_properties(gen_audio PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${LB_WEB_SITE}")

# The asset package: settings and the three faces, each cut down to the characters the game writes.
file(GLOB_RECURSE LB_WEB_TEXT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/assets/*.json)
set(LB_WEB_CHARS "${CMAKE_BINARY_DIR}/font-chars.txt")
add_custom_command(OUTPUT ${LB_WEB_CHARS}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/font-chars ${LB_WEB_CHARS} ${LB_WEB_TEXT_SOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/font-chars ${LB_WEB_TEXT_SOURCES}
  COMMENT "Listing the characters the game writes")
set(LB_WEB_FONTS)
foreach(pair "DejaVuSans.ttf:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
             "DejaVuSans-Bold.ttf:/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
             "VL-Gothic-Regular.ttf:/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 from)
  set(out "${LB_WEB_ASSETS}/Fonts/${name}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LB_WEB_ASSETS}/Fonts
    COMMAND ${LB_PYFTSUBSET} ${from} --text-file=${LB_WEB_CHARS} --output-file=${out}
            --layout-features=* --no-hinting --desubroutinize
    DEPENDS ${LB_WEB_CHARS} ${from}
    COMMENT "Cutting ${name} down to the game's characters")
  list(APPEND LB_WEB_FONTS ${out})
endforeach()
add_custom_command(OUTPUT ${LB_WEB_ASSETS}/settings.json
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/settings.json ${LB_WEB_ASSETS}/settings.json
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/settings.json)
add_custom_target(lb_web_assets DEPENDS ${LB_WEB_FONTS} ${LB_WEB_ASSETS}/settings.json)
add_dependencies(loopburst lb_web_assets)

# The page's own files, and the icons for the home screen drawn by the desktop's icon tool.
file(GLOB LB_WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
# The offline worker is stamped with the build below.
list(REMOVE_ITEM LB_WEB_PAGE_FILES ${CMAKE_SOURCE_DIR}/web/sw.js)
set(LB_WEB_PAGE_OUT)
foreach(f ${LB_WEB_PAGE_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${LB_WEB_SITE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${LB_WEB_SITE}/${name} DEPENDS ${f})
  list(APPEND LB_WEB_PAGE_OUT ${LB_WEB_SITE}/${name})
endforeach()
set(LB_WEB_ICON_OUT)
if(LB_HOST_BUILD_DIR AND EXISTS "${LB_HOST_BUILD_DIR}/lb_make_icon")
  # The 512 one twice: as it is, and maskable for the home screens that cut icons to their own shape.
  set(LB_WEB_ICON_OUT ${LB_WEB_SITE}/icons/192/loopburst.png ${LB_WEB_SITE}/icons/512/loopburst.png
    ${LB_WEB_SITE}/icons/512/loopburst-maskable.png)
  add_custom_command(OUTPUT ${LB_WEB_ICON_OUT}
    COMMAND ${LB_HOST_BUILD_DIR}/lb_make_icon ${LB_WEB_SITE}/icons 192 512 m512
    DEPENDS ${LB_HOST_BUILD_DIR}/lb_make_icon
    COMMENT "Drawing the home-screen icons")
else()
  message(WARNING "LB_HOST_BUILD_DIR has no lb_make_icon: the page goes without its home-screen icons")
endif()

# The music: the desktop generator's loops, as Ogg Vorbis (a fifteenth of the wave files); the page
# decodes them back into the game's folder before it starts. The short effects are made in the page.
find_program(LB_SOX sox REQUIRED)
file(GLOB LB_WEB_MUSIC_WAVS ${LB_HOST_BUILD_DIR}/assets/Audio/BGM/*.wav)
if(NOT LB_WEB_MUSIC_WAVS)
  message(FATAL_ERROR "no music in ${LB_HOST_BUILD_DIR}/assets/Audio/BGM: build the desktop's lb_assets first")
endif()
set(LB_WEB_MUSIC_OUT)
set(LB_WEB_MUSIC_NAMES)
foreach(wav ${LB_WEB_MUSIC_WAVS})
  get_filename_component(track ${wav} NAME_WE)
  set(out ${LB_WEB_SITE}/music/${track}.ogg)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LB_WEB_SITE}/music
    COMMAND ${LB_SOX} ${wav} -C 3 ${out}
    DEPENDS ${wav}
    COMMENT "Compressing the music ${track}")
  list(APPEND LB_WEB_MUSIC_OUT ${out})
  list(APPEND LB_WEB_MUSIC_NAMES "\"${track}\"")
endforeach()
list(JOIN LB_WEB_MUSIC_NAMES ", " LB_WEB_MUSIC_LIST)
file(WRITE ${LB_WEB_SITE}/music/tracks.json "[${LB_WEB_MUSIC_LIST}]\n")

# The offline worker names its cache after everything it serves, so a new build is a new cache.
add_custom_command(OUTPUT ${LB_WEB_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/web/sw.js -DOUT=${LB_WEB_SITE}/sw.js -DSITE=${LB_WEB_SITE}
    -P ${CMAKE_SOURCE_DIR}/cmake/StampServiceWorker.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/cmake/StampServiceWorker.cmake loopburst gen_audio
    ${LB_WEB_PAGE_OUT} ${LB_WEB_ICON_OUT} ${LB_WEB_MUSIC_OUT}
  COMMENT "Stamping the offline worker with this build")
add_custom_target(lb_web_page ALL DEPENDS ${LB_WEB_PAGE_OUT} ${LB_WEB_ICON_OUT} ${LB_WEB_MUSIC_OUT}
  ${LB_WEB_SITE}/sw.js)
