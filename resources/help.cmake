# The help file: the help text, checked at build time and shipped as dm.hlp.
# The check reads the game's own rules, menus and texts, so it links the game.
add_executable(dm_helpcheck help/helpcheck.cpp help/game_facts.cpp)
target_include_directories(dm_helpcheck PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(dm_helpcheck PRIVATE dmgame dmres)
if(DICEMERE_SANITIZE)
  target_link_options(dm_helpcheck PRIVATE -fsanitize=address,undefined)
endif()
if(DICEMERE_TSAN)
  target_link_options(dm_helpcheck PRIVATE -fsanitize=thread)
endif()

set(DM_HELP_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/help/dm_help.txt)
set(DM_HELP_FILE ${CMAKE_CURRENT_BINARY_DIR}/dm.hlp)
add_custom_command(OUTPUT ${DM_HELP_FILE}
  COMMAND dm_helpcheck ${DM_HELP_SOURCE} ${DM_HELP_FILE}
  DEPENDS dm_helpcheck ${DM_HELP_SOURCE}
  COMMENT "Checking the help text and writing dm.hlp")
dm_dist_file(${DM_HELP_FILE} dm.hlp)
