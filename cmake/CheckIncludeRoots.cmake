# The CTest test "include-roots": compiles small probes with the compile line the build gives each
# game folder (read from compile_commands.json). In a game folder, a header of SDL, OpenAL, OpenSSL or
# fontconfig must not be found and the system's other headers must be; in src/platform/ all of them must
# be found, which shows the probes fail for the right reason.
#
#   cmake -DCOMMANDS=compile_commands.json -DSOURCE_DIR=src-root -DWORK=folder -DFOLDERS="src/rules;app" -P this
cmake_minimum_required(VERSION 3.25)

set(platform_headers SDL2/SDL.h AL/al.h openssl/sha.h fontconfig/fontconfig.h)
set(system_headers nlohmann/json.hpp)  # and the standard library it includes

file(READ ${COMMANDS} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
file(MAKE_DIRECTORY ${WORK})

# One pass over the entries: the compile line of the first source in each folder, as a list without its
# output and its source, in line_<folder>, and its directory in dir_<folder>.
foreach(i RANGE ${last})
  string(JSON entry GET "${json}" ${i})
  string(JSON file GET "${entry}" file)
  foreach(folder src/platform ${FOLDERS})
    if(NOT DEFINED line_${folder} AND file MATCHES "^${SOURCE_DIR}/${folder}/")
      string(JSON command GET "${entry}" command)
      string(JSON dir_${folder} GET "${entry}" directory)
      separate_arguments(args UNIX_COMMAND "${command}")
      set(kept)
      set(skip FALSE)
      foreach(arg ${args})
        if(skip)
          set(skip FALSE)
        elseif(arg STREQUAL "-o" OR arg STREQUAL "-c" OR arg STREQUAL "-MF" OR arg STREQUAL "-MT")
          set(skip TRUE)
        elseif(NOT arg STREQUAL "-MD")
          list(APPEND kept "${arg}")
        endif()
      endforeach()
      set(line_${folder} "${kept}")
    endif()
  endforeach()
endforeach()

# Whether the probe that includes HEADER compiles with the folder's line; the compiler's words in `said`.
function(probe folder header out)
  string(MAKE_C_IDENTIFIER "${folder}_${header}" name)
  set(src ${WORK}/${name}.cpp)
  file(WRITE ${src} "#include <${header}>\nint main() { return 0; }\n")
  execute_process(COMMAND ${line_${folder}} -E ${src} -o ${src}.i WORKING_DIRECTORY ${dir_${folder}}
    RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(rc EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
  set(said "${said}" PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(folder src/platform ${FOLDERS})
  if(NOT DEFINED line_${folder})
    message(FATAL_ERROR "include-roots: no source of ${folder}/ in ${COMMANDS}")
  endif()
  foreach(header ${platform_headers} ${system_headers})
    probe(${folder} ${header} found)
    set(want TRUE)
    if(NOT folder STREQUAL "src/platform" AND header IN_LIST platform_headers)
      set(want FALSE)
    endif()
    if(NOT found STREQUAL want)
      math(EXPR failures "${failures} + 1")
      if(want)
        message(SEND_ERROR "${folder}/: <${header}> should compile and does not:\n${said}")
      else()
        message(SEND_ERROR "${folder}/: <${header}> is reachable, and only src/platform/ may use it")
      endif()
    endif()
  endforeach()
endforeach()
if(failures EQUAL 0)
  list(LENGTH FOLDERS n)
  message(STATUS "include-roots: ${n} game folders without the platform's library headers, src/platform with them")
endif()
