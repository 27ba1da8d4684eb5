# What a player's system gets: the program, its assets, the desktop entry, icon, AppStream metainfo,
# manual page and licence, and a .deb of all of it (`cpack` in the build folder).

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
add_custom_command(OUTPUT ${LB_MAN_PAGE}
  COMMAND lb_make_manpage ${LB_MAN_PAGE} ${PROJECT_VERSION}
  DEPENDS lb_make_manpage
  COMMENT "Writing the manual page")
add_custom_target(lb_man ALL DEPENDS ${LB_MAN_PAGE})

# Installed layout: bin/loopburst finds its assets in ../share/loopburst (see Assets.h).
install(TARGETS loopburst RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${LB_ASSET_DIR_BUILD}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/loopburst)
install(DIRECTORY ${LB_ASSET_DIR_SOURCE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/loopburst)
install(FILES dist/${LB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${LB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${LB_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/dist/icons/${size}/loopburst.png RENAME ${LB_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${LB_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Debian's name and place for the licence, which also names the fonts' licences.
install(FILES LICENSE RENAME copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/loopburst)

# The .deb: the packaged files are stripped; the libraries it links come from dpkg-shlibdeps. The fonts
# (found at run time through fontconfig) and the libraries the program opens at their first use (text,
# images, the font lookup: see src/platform/render/DrawLibraryCalls.cpp) are not named by the binary, so
# they are listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loopburst)
set(CPACK_PACKAGE_VENDOR Tirvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-block puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Slide a row or a column of a board of coloured blocks; the line wraps \
round, and groups of three or more of one colour burst. Rounds of 30 seconds, combos and bombs.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tirvane <loopburst@tirvane.jp>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-vlgothic, libsdl2-ttf-2.0-0, libsdl2-image-2.0-0, libfontconfig1")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.com/tirvane/")
include(CPack)
