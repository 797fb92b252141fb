# The game's sound effects and its music, made at build time and shipped as loose files that the
# game opens by bare name.
set(DM_SOUND_DIR ${CMAKE_CURRENT_BINARY_DIR}/sound)
file(MAKE_DIRECTORY ${DM_SOUND_DIR})

add_executable(dm_make_sounds sound/make_sounds.cpp)
target_include_directories(dm_make_sounds PRIVATE ${CMAKE_SOURCE_DIR})
add_executable(dm_make_music sound/make_music.cpp)

set(DM_SOUND_FILES creak.wav moredice.wav rattle2.wav rattle1.wav pen.wav dicecup.wav
  manydice.wav onedice.wav cup.wav)
set(DM_SOUND_OUTPUTS "")
foreach(f ${DM_SOUND_FILES})
  list(APPEND DM_SOUND_OUTPUTS ${DM_SOUND_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${DM_SOUND_OUTPUTS}
  COMMAND dm_make_sounds ${DM_SOUND_DIR}
  DEPENDS dm_make_sounds
  COMMENT "Synthesising the sound effects")

set(DM_MUSIC_NOTES ${CMAKE_CURRENT_SOURCE_DIR}/sound/zelvo_notes.txt)
add_custom_command(OUTPUT ${DM_SOUND_DIR}/zelvo.mid
  COMMAND dm_make_music ${DM_MUSIC_NOTES} ${DM_SOUND_DIR}/zelvo.mid
  DEPENDS dm_make_music ${DM_MUSIC_NOTES}
  COMMENT "Writing the music")

foreach(f ${DM_SOUND_OUTPUTS} ${DM_SOUND_DIR}/zelvo.mid)
  dm_dist_file(${f})
endforeach()
