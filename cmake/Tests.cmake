# Tests: one executable per folder under tests/.
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
enable_testing()
# The layers of src/: no include cycle between folders, the platform's libraries only in platform/.
add_test(NAME layers COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layers)
set_tests_properties(layers PROPERTIES LABELS unit)
# The same from the compiler's side: the platform's library headers do not even resolve in a game folder.
if(LB_GAME_INCLUDE_OPTIONS)
  add_test(NAME include-roots COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/include-roots "-DFOLDERS=${LB_GAME_FOLDERS};app"
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludeRoots.cmake)
  set_tests_properties(include-roots PROPERTIES LABELS unit)
endif()
include(GoogleTest)
set(LB_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp/)
file(MAKE_DIRECTORY ${LB_TEST_TMPDIR})
# The window test talks to the X server itself (finds, hides and closes the game's window).
pkg_check_modules(X11 IMPORTED_TARGET x11)
file(GLOB LB_TEST_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${LB_TEST_DIRS})
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    # tests/web is built with emcc for the browser (tests/web/deps-check), never by the desktop build.
    if(test_sources AND NOT name STREQUAL "support" AND NOT name STREQUAL "web")
      # tests/support/TestEnvironment.cpp: silent audio drivers for every test program.
      add_executable(test_${name} ${test_sources} ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
      if(name STREQUAL "server")
        # The score server's tests link its library and run its program, never the game's.
        target_link_libraries(test_${name} PRIVATE lb_server GTest::gtest GTest::gmock GTest::gtest_main)
        # The game's own program plays the rounds they send.
        target_compile_definitions(test_${name} PRIVATE LB_SERVER_PROGRAM="$<TARGET_FILE:loopburst-server>"
          LB_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}")
        add_dependencies(test_${name} loopburst-server)
      elseif(name STREQUAL "rules")
        # The board value's tests need nothing above the rules.
        target_link_libraries(test_${name} PRIVATE lb_rules GTest::gtest GTest::gmock GTest::gtest_main)
      else()
        # The platform's own tests reach its libraries too.
        target_link_libraries(test_${name} PRIVATE lb_all PkgConfig::SDL2 OpenAL::OpenAL OpenSSL::Crypto
          GTest::gtest GTest::gmock GTest::gtest_main)
      endif()
      # Shared helpers are included as "support/X.h".
      target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
      target_compile_definitions(test_${name} PRIVATE
        LB_PROGRAM="$<TARGET_FILE:loopburst>" LB_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        LB_BINARY_DIR="${CMAKE_BINARY_DIR}" LB_CMAKE_COMMAND="${CMAKE_COMMAND}")
      add_dependencies(test_${name} loopburst)
      set(test_labels unit)
      set(test_timeout 300)
      set(test_serial FALSE)
      if(name STREQUAL "server")
        # Also run under the sanitizers by ./test: the server takes input from anyone.
        set(test_labels server)
      endif()
      if(name STREQUAL "soak")
        set(test_labels soak)
        set(test_timeout 1800)
      endif()
      if(name STREQUAL "online")
        # The game against the project's own score server, when this tree builds it.
        target_compile_definitions(test_${name} PRIVATE
          LB_SERVER_PROGRAM="$<$<TARGET_EXISTS:loopburst-server>:$<TARGET_FILE:loopburst-server>>")
      endif()
      if(name STREQUAL "program")
        # The install test writes the whole game into a prefix of its own.
        add_dependencies(test_${name} lb_icons lb_man)
        if(X11_FOUND)
          target_link_libraries(test_${name} PRIVATE PkgConfig::X11)
          target_compile_definitions(test_${name} PRIVATE LB_HAVE_X11=1)
        endif()
      endif()
      if(name STREQUAL "dist")
        # The package tests install, pack and build the game again elsewhere, as this build was made.
        add_dependencies(test_${name} lb_icons lb_man)
        set(test_labels package)
        set(test_timeout 1800)
        # The second build takes every core: run alone, it slows no timed test down.
        set(test_serial TRUE)
        target_compile_definitions(test_${name} PRIVATE
          LB_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}" LB_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
          LB_CXX_COMPILER="${CMAKE_CXX_COMPILER}" LB_BUILD_TYPE="${CMAKE_BUILD_TYPE}"
          LB_CXX_FLAGS="${CMAKE_CXX_FLAGS}" LB_MAN_PAGE="${LB_MAN_PAGE}" LB_APP_ID="${LB_APP_ID}")
      endif()
      # gtest's TempDir() under this build: suites of two checkouts running at once share no file.
      gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${test_labels} TIMEOUT ${test_timeout} RUN_SERIAL ${test_serial}
        ENVIRONMENT "TEST_TMPDIR=${LB_TEST_TMPDIR}")
    endif()
  endif()
endforeach()

# Fuzzers (clang only): one program per fuzz/*.cpp, each with its seed corpus in fuzz/corpus/<name>/.
# CTest runs each for LB_FUZZ_SECONDS; new inputs and crash files go to the build tree, never the repo.
if(LB_FUZZ)
  file(GLOB LB_FUZZ_SOURCES CONFIGURE_DEPENDS fuzz/*.cpp)
  foreach(src ${LB_FUZZ_SOURCES})
    get_filename_component(fz ${src} NAME_WE)
    add_executable(${fz} ${src})
    target_link_libraries(${fz} PRIVATE lb_all)
    target_link_options(${fz} PRIVATE -fsanitize=fuzzer)
    set(out ${CMAKE_BINARY_DIR}/fuzz-out/${fz})
    add_test(NAME fuzz.${fz}
      COMMAND sh -c "mkdir -p \"$1/corpus\" && exec \"$2\" -max_total_time=${LB_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=\"$1/\" \"$1/corpus\" \"$3\""
              sh ${out} $<TARGET_FILE:${fz}> ${CMAKE_SOURCE_DIR}/fuzz/corpus/${fz})
    set_tests_properties(fuzz.${fz} PROPERTIES LABELS fuzz TIMEOUT 600)
  endforeach()
endif()

# A window run under the sanitizers must end cleanly (exit 0, no leak report) on a virtual display.
if(LB_SANITIZE OR LB_FUZZ)
  add_test(NAME window.sanitized
    COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; d=$(mktemp -d) || exit 1; xvfb-run -a \"$1\" --scene Game --frames 180 --data-dir \"$d\"; r=$?; rm -rf \"$d\"; exit $r"
            sh $<TARGET_FILE:loopburst>)
  set_tests_properties(window.sanitized PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# Benchmarks.
file(GLOB LB_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
if(LB_BENCH_SOURCES)
  add_executable(lb_bench ${LB_BENCH_SOURCES})
  # The program's own allocations are counted by a preloaded probe; a bare SDL program is the baseline of
  # the memory figures.
  add_library(lb_alloc_probe SHARED bench/probe/AllocationProbe.cpp)
  target_include_directories(lb_alloc_probe PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_executable(lb_bare_sdl bench/probe/BareSdl.cpp)
  target_link_libraries(lb_bare_sdl PRIVATE PkgConfig::SDL2)
  add_executable(lb_peak_memory bench/probe/PeakMemory.cpp)
  target_link_libraries(lb_bench PRIVATE lb_all PkgConfig::SDL2 benchmark::benchmark)
  target_compile_definitions(lb_bench PRIVATE LB_PROGRAM="$<TARGET_FILE:loopburst>"
    LB_ALLOC_PROBE="$<TARGET_FILE:lb_alloc_probe>" LB_BARE_SDL="$<TARGET_FILE:lb_bare_sdl>"
    LB_PEAK_MEMORY="$<TARGET_FILE:lb_peak_memory>")
  add_dependencies(lb_bench loopburst lb_alloc_probe lb_bare_sdl lb_peak_memory)
endif()

# The screenshots of docs/screenshots/, made by the program: build/lb_screenshots build/loopburst docs/screenshots
# (it walks the screens with the flow tests' layout helpers, so it lives with the tests).
add_executable(lb_screenshots tools/screenshots/Screenshots.cpp)
target_link_libraries(lb_screenshots PRIVATE lb_all PkgConfig::SDL2)
target_include_directories(lb_screenshots PRIVATE ${CMAKE_SOURCE_DIR}/tests)
