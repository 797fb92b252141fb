# The game's sound effects and its music, made at build time and shipped as loose files that the
# game opens by bare name.
set(DM_SOUND_DIR ${CMAKE_CURRENT_BINARY_DIR}/sound)
file(MAKE_DIRECTORY ${DM_SOUND_DIR})

add_executable(dm_make_sounds sound/make_sounds.cpp)
target_include_directories(dm_make_sounds PRIVATE ${CMAKE_SOURCE_DIR})
add_executable(dm_make_music sound/make_music.cpp)
target_include_directories(dm_make_music PRIVATE ${CMAKE_SOURCE_DIR})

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

# The music as the sequencer plays it, rendered once here: the same synthesiser, soundfont and
# settings, into Ogg Vorbis, with the comments that tie it to the very bytes of the piece. The
# game plays it instead of synthesising the piece (the page plays it too); any other piece is
# synthesised as it plays.
pkg_check_modules(DM_RENDER_FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
find_program(DM_OGGENC oggenc REQUIRED)
find_program(DM_VORBISCOMMENT vorbiscomment REQUIRED)
set(DICEMERE_SOUNDFONT /usr/share/sounds/sf2/TimGM6mb.sf2 CACHE FILEPATH
  "the soundfont the music is rendered with (the one the sequencer prefers)")
add_executable(dm_render_music sound/render_music.cpp)
target_include_directories(dm_render_music PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(dm_render_music PRIVATE PkgConfig::DM_RENDER_FLUIDSYNTH)
set(DM_MUSIC_QUALITY 4)
add_custom_command(OUTPUT ${DM_SOUND_DIR}/zelvo.ogg
  COMMAND dm_render_music ${DM_SOUND_DIR}/zelvo.mid ${DICEMERE_SOUNDFONT}
    ${DM_SOUND_DIR}/zelvo-rendered.wav ${DM_SOUND_DIR}/zelvo-rendered.tags
  COMMAND ${DM_OGGENC} -Q -q ${DM_MUSIC_QUALITY} --discard-comments
    -o ${DM_SOUND_DIR}/zelvo.ogg ${DM_SOUND_DIR}/zelvo-rendered.wav
  COMMAND ${DM_VORBISCOMMENT} -w -c ${DM_SOUND_DIR}/zelvo-rendered.tags ${DM_SOUND_DIR}/zelvo.ogg
  DEPENDS dm_render_music ${DM_SOUND_DIR}/zelvo.mid ${DICEMERE_SOUNDFONT}
  COMMENT "Rendering the music")
dm_dist_file(${DM_SOUND_DIR}/zelvo.ogg)
