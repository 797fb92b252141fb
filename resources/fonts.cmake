# The faces the game draws its lettering with travel with it, so the board is the same pixels on
# every machine: copies of Debian's Liberation fonts (fonts-liberation2), metric twins of the
# faces the programs name, go onto the medium beside the programs and are loaded by file.
set(DICEMERE_FONT_FILES LiberationSerif-BoldItalic.ttf LiberationSans-Bold.ttf
  LiberationSans-Regular.ttf)
foreach(font ${DICEMERE_FONT_FILES})
  find_file(DM_FONT_${font} ${font} PATHS ${DICEMERE_FONT_DIR} NO_DEFAULT_PATH REQUIRED)
  dm_dist_file(${DM_FONT_${font}})
endforeach()
