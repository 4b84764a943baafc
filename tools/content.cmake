# The game's default data. content/ holds UTF-8 text with LF line ends; the build writes it into the
# game folder's Data/ as CP932 with CR LF (content/Sea/x.txt -> Data/Sea/x.txt), then turns every
# blueprint content/Ship/Blueprints/<path>.txt into the ship file Data/Ship/<path>.dat with
# `zvtool build-ship`, run in the game folder once the block table is in Data/.
#
# This file is also the script of those two steps (cmake -P content.cmake with MODE=text or ship).

if(CMAKE_SCRIPT_MODE_FILE)
  if(MODE STREQUAL "text")
    # IN (UTF-8 source) -> OUT (CP932, CR LF); fails on a character CP932 lacks.
    file(READ "${IN}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    get_filename_component(out_dir "${OUT}" DIRECTORY)
    file(MAKE_DIRECTORY "${out_dir}")
    file(WRITE "${OUT}.utf8" "${text}")
    execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP932 "${OUT}.utf8"
                    OUTPUT_FILE "${OUT}.part" ERROR_VARIABLE failure RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      set(where "")
      string(REGEX MATCH "position ([0-9]+)" found "${failure}")
      if(found)
        string(SUBSTRING "${text}" 0 ${CMAKE_MATCH_1} before)
        string(REGEX MATCHALL "\n" breaks "${before}")
        list(LENGTH breaks line)
        math(EXPR line "${line} + 1")
        set(where ":${line}")
      endif()
      string(STRIP "${failure}" failure)
      file(REMOVE "${OUT}.utf8" "${OUT}.part")
      message(FATAL_ERROR "${IN}${where}: a character that CP932 (the game's text encoding) lacks (${failure})")
    endif()
    file(REMOVE "${OUT}.utf8")
    file(RENAME "${OUT}.part" "${OUT}")
  elseif(MODE STREQUAL "ship")
    # zvtool build-ship BLUEPRINT OUT in the game folder; its report is kept quiet unless it fails.
    execute_process(COMMAND "${ZVTOOL}" build-ship "${IN}" "${OUT}" WORKING_DIRECTORY "${GAME_DIR}"
                    OUTPUT_VARIABLE report ERROR_VARIABLE failure RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${failure}")
    endif()
    if(report MATCHES "\"result\": 1")
      message(WARNING "${IN}: this ship does not pass its sortie check:\n${report}")
    endif()
  elseif(MODE STREQUAL "prune")
    # Files the content step made once but makes no more (renamed or removed sources) go. The step
    # keeps a record of what it made; without one yet it looks through the folders only it writes.
    file(STRINGS "${LIST}" expected)
    if(EXISTS "${MADE}")
      file(STRINGS "${MADE}" present)
    else()
      file(GLOB_RECURSE present "${DATA}/Sea/*.txt" "${DATA}/ADV/*.txt")
      string(REPLACE "|" ";" SHIP_FOLDERS "${SHIP_FOLDERS}")
      foreach(folder IN LISTS SHIP_FOLDERS)
        file(GLOB_RECURSE ships "${DATA}/Ship/${folder}/*.dat")
        list(APPEND present ${ships})
      endforeach()
    endif()
    foreach(f IN LISTS present)
      list(FIND expected "${f}" at)
      if(at EQUAL -1 AND EXISTS "${f}")
        message(STATUS "Removing ${f}: its source is gone from content/")
        file(REMOVE "${f}")
      endif()
    endforeach()
    file(READ "${LIST}" made)
    file(WRITE "${MADE}" "${made}")
  else()
    message(FATAL_ERROR "content.cmake: MODE must be text, ship or prune")
  endif()
  return()
endif()

find_program(ZV_ICONV iconv REQUIRED)
set(ZV_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)
set(ZV_CONTENT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(ZV_CONTENT_OUTPUTS)

# Text tables, lists and missions.
file(GLOB_RECURSE ZV_CONTENT_TEXTS CONFIGURE_DEPENDS RELATIVE ${ZV_CONTENT_DIR}
     ${ZV_CONTENT_DIR}/*.txt ${ZV_CONTENT_DIR}/*.dat)
list(FILTER ZV_CONTENT_TEXTS EXCLUDE REGEX "^Ship/Blueprints/")
foreach(rel IN LISTS ZV_CONTENT_TEXTS)
  set(out ${ZV_GAME_DIR}/Data/${rel})
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DMODE=text -DICONV=${ZV_ICONV} -DIN=${ZV_CONTENT_DIR}/${rel}
                             -DOUT=${out} -P ${ZV_CONTENT_SCRIPT}
                     DEPENDS ${ZV_CONTENT_DIR}/${rel} ${ZV_CONTENT_SCRIPT}
                     COMMENT "Data/${rel}"
                     VERBATIM)
  list(APPEND ZV_CONTENT_OUTPUTS ${out})
endforeach()

# Ship files from the blueprints, read with the block table just written.
file(GLOB_RECURSE ZV_CONTENT_BLUEPRINTS CONFIGURE_DEPENDS RELATIVE ${ZV_CONTENT_DIR}/Ship/Blueprints
     ${ZV_CONTENT_DIR}/Ship/Blueprints/*.txt)
foreach(rel IN LISTS ZV_CONTENT_BLUEPRINTS)
  string(REGEX REPLACE "\\.txt$" ".dat" ship ${rel})
  set(out ${ZV_GAME_DIR}/Data/Ship/${ship})
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DMODE=ship -DZVTOOL=$<TARGET_FILE:zvtool> -DGAME_DIR=${ZV_GAME_DIR}
                             -DIN=${ZV_CONTENT_DIR}/Ship/Blueprints/${rel} -DOUT=Data/Ship/${ship}
                             -P ${ZV_CONTENT_SCRIPT}
                     DEPENDS ${ZV_CONTENT_DIR}/Ship/Blueprints/${rel} zvtool ${ZV_GAME_DIR}/Data/BlockList.txt
                             ${ZV_CONTENT_SCRIPT}
                     COMMENT "Data/Ship/${ship}"
                     VERBATIM)
  list(APPEND ZV_CONTENT_OUTPUTS ${out})
endforeach()

# The ship folders that belong to the content (Starter, Enemy...); the harbor's saves stay untouched.
set(ZV_CONTENT_SHIP_FOLDERS)
foreach(rel IN LISTS ZV_CONTENT_BLUEPRINTS)
  string(REGEX MATCH "^[^/]+/" folder ${rel})
  if(folder)
    string(REGEX REPLACE "/$" "" folder ${folder})
    list(APPEND ZV_CONTENT_SHIP_FOLDERS ${folder})
  endif()
endforeach()
list(REMOVE_DUPLICATES ZV_CONTENT_SHIP_FOLDERS)
string(REPLACE ";" "|" ZV_CONTENT_SHIP_FOLDERS "${ZV_CONTENT_SHIP_FOLDERS}")
string(REPLACE ";" "\n" ZV_CONTENT_LIST "${ZV_CONTENT_OUTPUTS}")
file(WRITE ${CMAKE_BINARY_DIR}/content_outputs.txt "${ZV_CONTENT_LIST}\n")
add_custom_target(content ALL
                  COMMAND ${CMAKE_COMMAND} -DMODE=prune -DLIST=${CMAKE_BINARY_DIR}/content_outputs.txt
                          -DMADE=${CMAKE_BINARY_DIR}/content_made.txt -DDATA=${ZV_GAME_DIR}/Data
                          "-DSHIP_FOLDERS=${ZV_CONTENT_SHIP_FOLDERS}" -P ${ZV_CONTENT_SCRIPT}
                  DEPENDS ${ZV_CONTENT_OUTPUTS}
                  VERBATIM)
# The content tests read the built game folder.
if(TARGET zv_tests_content)
  add_dependencies(zv_tests_content content media)
endif()

# The text step refuses a character CP932 lacks and names its file and line.
if(ZV_TESTS)
  add_test(NAME content_text_refuses_characters_cp932_lacks
           COMMAND ${CMAKE_COMMAND} -DMODE=text -DICONV=${ZV_ICONV}
                   -DIN=${CMAKE_SOURCE_DIR}/tests/content/fixtures/not_cp932.txt
                   -DOUT=${CMAKE_BINARY_DIR}/content_check/not_cp932.txt -P ${ZV_CONTENT_SCRIPT})
  set_tests_properties(content_text_refuses_characters_cp932_lacks PROPERTIES
                       # CMake wraps long messages, so any run of blanks may be a line break.
                       PASS_REGULAR_EXPRESSION "not_cp932\\.txt:2:[ \n]+a[ \n]+character[ \n]+that[ \n]+CP932")
endif()
