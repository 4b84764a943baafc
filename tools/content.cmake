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
  else()
    message(FATAL_ERROR "content.cmake: MODE must be text or ship")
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

add_custom_target(content ALL DEPENDS ${ZV_CONTENT_OUTPUTS})
# The content tests read the built game folder.
if(TARGET zv_tests_content)
  add_dependencies(zv_tests_content content media)
endif()
