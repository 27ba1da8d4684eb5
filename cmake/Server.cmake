# loopburst-server: the score server (server/). It links the rules library and its own HTTP and storage
# code, never the platform layer or SDL. Its headers are included as "server/X.h".
find_package(Boost 1.74 REQUIRED COMPONENTS system)
pkg_check_modules(LB_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LB_PQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(LB_HIREDIS REQUIRED IMPORTED_TARGET hiredis)
pkg_check_modules(LB_ICU REQUIRED IMPORTED_TARGET icu-uc)

set(root ${CMAKE_BINARY_DIR}/include/server)
file(MAKE_DIRECTORY ${root})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/server ${root}/server SYMBOLIC)
file(GLOB LB_SERVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/*.cpp)
list(REMOVE_ITEM LB_SERVER_SOURCES ${CMAKE_SOURCE_DIR}/server/main.cpp)
add_library(lb_server STATIC ${LB_SERVER_SOURCES})
target_include_directories(lb_server PUBLIC ${root})
target_compile_definitions(lb_server PUBLIC BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW)
target_link_libraries(lb_server PUBLIC lb_rules Boost::system nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE OpenSSL::Crypto PkgConfig::LB_SQLITE PkgConfig::LB_PQ PkgConfig::LB_HIREDIS PkgConfig::LB_ICU)

add_executable(loopburst-server server/main.cpp)
target_link_libraries(loopburst-server PRIVATE lb_server)

# The server is a package of its own, left out of the game's install and .deb:
#   cmake --install build --component server        (into a prefix)
#   cpack --config build/CPackServerConfig.cmake     (loopburst-server_VERSION_ARCH.deb)
install(TARGETS loopburst-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server EXCLUDE_FROM_ALL)
install(FILES dist/loopburst-server.service DESTINATION lib/systemd/system COMPONENT server EXCLUDE_FROM_ALL)
install(FILES dist/nginx-loopburst.conf docs/api.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/loopburst-server
  COMPONENT server EXCLUDE_FROM_ALL)
install(FILES LICENSE RENAME copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/loopburst-server
  COMPONENT server EXCLUDE_FROM_ALL)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackServerConfig.cmake CONTENT [[
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "@CMAKE_BINARY_DIR@;LoopBurst;server;/")
set(CPACK_PACKAGE_NAME loopburst-server)
set(CPACK_PACKAGE_VENDOR Tirvane)
set(CPACK_PACKAGE_VERSION @PROJECT_VERSION@)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "LoopBurst score server")
set(CPACK_PACKAGE_DESCRIPTION "The online boards of LoopBurst: players, signed tickets and rounds that are replayed through the game's rules before they are ranked. SQLite by default, PostgreSQL and Redis for more.")
set(CPACK_RESOURCE_FILE_LICENSE "@CMAKE_SOURCE_DIR@/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tirvane <loopburst@tirvane.jp>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_FILE_NAME "loopburst-server-@PROJECT_VERSION@")
set(CPACK_SYSTEM_NAME Linux)
set(CPACK_CMAKE_GENERATOR "@CMAKE_GENERATOR@")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
]] @ONLY)

# The load test's helper (bench/server/run drives it and wrk).
if(BUILD_TESTING)
  add_executable(lb_server_bench bench/server/ServerBench.cpp)
  target_link_libraries(lb_server_bench PRIVATE lb_server PkgConfig::LB_SQLITE PkgConfig::LB_PQ)
endif()
