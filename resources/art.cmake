# The game's pictures, pointers and icon, painted at build time by dm_make_art.
set(DM_ART_DIR ${CMAKE_CURRENT_BINARY_DIR}/art)
file(MAKE_DIRECTORY ${DM_ART_DIR})

add_library(dm_art_lib STATIC
  art/common.cpp art/files.cpp art/palette.cpp art/table.cpp art/objects.cpp art/pointers.cpp)
target_include_directories(dm_art_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/art ${CMAKE_SOURCE_DIR})
target_link_libraries(dm_art_lib PUBLIC Freetype::Freetype Fontconfig::Fontconfig)

add_executable(dm_make_art art/make_art.cpp)
target_link_libraries(dm_make_art PRIVATE dm_art_lib)

set(DM_ART_FILES table.bmp die.bmp die_mask.bmp cup.bmp cup_mask.bmp handover.bmp
  marble_die.bmp marble_cup.bmp pen.cur hand.cur roll.cur next.cur dm.ico)
set(DM_ART_OUTPUTS "")
foreach(f ${DM_ART_FILES})
  list(APPEND DM_ART_OUTPUTS ${DM_ART_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${DM_ART_OUTPUTS}
  COMMAND dm_make_art ${DM_ART_DIR}
  DEPENDS dm_make_art
  COMMENT "Painting the game's pictures, pointers and icon")
add_custom_target(dm_art DEPENDS ${DM_ART_OUTPUTS})

dm_resource(dm Bitmap "BITMAP_12" ${DM_ART_DIR}/table.bmp)
dm_resource(dm Bitmap "BITMAP_1" ${DM_ART_DIR}/die.bmp)
dm_resource(dm Bitmap "BITMAP_6" ${DM_ART_DIR}/die_mask.bmp)
dm_resource(dm Bitmap "BITMAP_7" ${DM_ART_DIR}/cup.bmp)
dm_resource(dm Bitmap "BITMAP_8" ${DM_ART_DIR}/cup_mask.bmp)
dm_resource(dm Bitmap "BITMAP_4" ${DM_ART_DIR}/handover.bmp)
dm_resource(dm Bitmap "BITMAP_2" ${DM_ART_DIR}/marble_die.bmp)
dm_resource(dm Bitmap "BITMAP_3" ${DM_ART_DIR}/marble_cup.bmp)
dm_resource(dm Cursor "CURSOR_1" ${DM_ART_DIR}/pen.cur)
dm_resource(dm Cursor "CURSOR_2" ${DM_ART_DIR}/hand.cur)
dm_resource(dm Cursor "CURSOR_3" ${DM_ART_DIR}/roll.cur)
dm_resource(dm Cursor "#4" ${DM_ART_DIR}/next.cur)
dm_resource(dm Icon "ICON_1" ${DM_ART_DIR}/dm.ico)

# Not part of the game: `cmake --build <dir> --target art_preview` renders every picture,
# pointer and the icon to PNG, with boards composed as the game draws them, into art-preview/.
add_executable(dm_art_preview EXCLUDE_FROM_ALL art/preview.cpp)
target_link_libraries(dm_art_preview PRIVATE dm_art_lib dm_png_lib)
add_custom_target(art_preview
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/art-preview
  COMMAND dm_art_preview ${DM_ART_DIR} ${CMAKE_BINARY_DIR}/art-preview
  DEPENDS dm_art_preview ${DM_ART_OUTPUTS}
  COMMENT "Rendering the art to PNG in art-preview/")
