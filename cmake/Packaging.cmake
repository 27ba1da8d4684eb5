# What a player's system gets: the program, its assets, the desktop entry, icon, AppStream metainfo,
# manual page, licence and changelog, and a .deb of all of it (`cpack` in the build folder).

# The desktop icon, drawn by a small tool at build time.
set(LB_APP_ID jp.tirvane.LoopBurst)
set(LB_ICON_SIZES 48 128 256)
add_executable(lb_make_icon dist/make_icon.cpp)
target_link_libraries(lb_make_icon PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_DRAW)
set(LB_ICON_FILES)
foreach(size ${LB_ICON_SIZES})
  list(APPEND LB_ICON_FILES ${CMAKE_BINARY_DIR}/dist/icons/${size}/loopburst.png)
endforeach()
add_custom_command(OUTPUT ${LB_ICON_FILES} ${LB_ASSET_DIR_BUILD}/icon.png
  COMMAND lb_make_icon ${CMAKE_BINARY_DIR}/dist/icons ${LB_ICON_SIZES}
  # The window's own icon travels with the assets.
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/dist/icons/128/loopburst.png ${LB_ASSET_DIR_BUILD}/icon.png
  DEPENDS lb_make_icon
  COMMENT "Drawing the desktop icon")
add_custom_target(lb_icons ALL DEPENDS ${LB_ICON_FILES} ${LB_ASSET_DIR_BUILD}/icon.png)
add_dependencies(loopburst lb_icons)

# The manual page, made from the program's own --help text (it builds the option parser alone).
set(LB_MAN_PAGE ${CMAKE_BINARY_DIR}/dist/loopburst.6)
add_executable(lb_make_manpage dist/make_manpage.cpp src/platform/io/ProgramOptions.cpp)
target_include_directories(lb_make_manpage PRIVATE src)
add_custom_command(OUTPUT ${LB_MAN_PAGE} ${LB_MAN_PAGE}.gz
  COMMAND lb_make_manpage ${LB_MAN_PAGE} ${PROJECT_VERSION}
  # Compressed as Debian wants it: the most, and without a name or a time stamp inside.
  COMMAND gzip -9nkf ${LB_MAN_PAGE}
  DEPENDS lb_make_manpage
  COMMENT "Writing the manual page")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/dist/changelog > ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog
  COMMENT "Compressing the changelog")
add_custom_target(lb_man ALL DEPENDS ${LB_MAN_PAGE} ${LB_MAN_PAGE}.gz ${CMAKE_BINARY_DIR}/dist/changelog.gz)

# Debian's games layout, under any prefix: the program in games/, its files in share/games/loopburst,
# where it finds them from its own place (see Assets.h).
set(LB_INSTALL_GAMESDIR games)
set(LB_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/loopburst)
install(TARGETS loopburst RUNTIME DESTINATION ${LB_INSTALL_GAMESDIR})
# The music goes as Ogg Vorbis only; its generated waves stay in the build tree.
install(DIRECTORY ${LB_ASSET_DIR_BUILD}/ DESTINATION ${LB_INSTALL_GAMEDATADIR}
        REGEX "Audio/BGM/[^/]*\\.wav$" EXCLUDE)
install(DIRECTORY ${LB_ASSET_DIR_SOURCE}/ DESTINATION ${LB_INSTALL_GAMEDATADIR})
install(FILES dist/${LB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${LB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${LB_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/dist/icons/${size}/loopburst.png RENAME ${LB_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${LB_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Debian's names and places for the licence (which also names the fonts' licences) and the changelog.
install(FILES LICENSE RENAME copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/loopburst)
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/loopburst)

# What is installed is hardened (cmake/Compiler.cmake): the program, the libraries it is made of, and
# the tools the build runs.
get_property(LB_PACKAGED_TARGETS DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${LB_PACKAGED_TARGETS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY")
    lb_harden(${target})
  endif()
endforeach()

# The .deb: the packaged files are stripped; the libraries it links come from dpkg-shlibdeps. The fonts
# (found at run time through fontconfig) and the libraries the program opens at their first use (text,
# images, the font lookup: see src/platform/render/DrawLibraryCalls.cpp) are not named by the binary, so
# they are listed here, each at the version its symbols file gives for the newest function the program
# calls in it (tests/dist checks this against the installed symbols files).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loopburst)
set(CPACK_PACKAGE_VENDOR Tirvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-block puzzle game")
# The extended description under the summary, wrapped at 80 columns (cpack keeps the lines as given).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Slide a row or a column of a board of coloured blocks: the line wraps round,
and groups of three or more blocks of one colour burst. Rounds of 30 seconds,
combos and bombs for extra time, and the ten best rounds kept on the machine.
In English and Japanese; plays with a mouse, the keys or a game controller.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tirvane <loopburst@tirvane.jp>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(LB_LAZY_DEPENDS
    "libsdl2-ttf-2.0-0 (>= 2.0.18), libsdl2-image-2.0-0 (>= 2.0.5), libfontconfig1 (>= 2.12.6)")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-vlgothic, ${LB_LAZY_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.com/tirvane/")
include(CPack)
