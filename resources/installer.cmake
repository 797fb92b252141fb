# The installer's pictures and icon, painted at build time, and the three text files of the
# distribution medium, stored there compressed (SZDD) the way the installer expands them.
set(DM_INSTALLER_ART_DIR ${CMAKE_CURRENT_BINARY_DIR}/installer)
file(MAKE_DIRECTORY ${DM_INSTALLER_ART_DIR})

add_executable(dm_make_installer_art installer/make_installer_art.cpp)
target_link_libraries(dm_make_installer_art PRIVATE dm_art_lib)

set(DM_INSTALLER_ART ${DM_INSTALLER_ART_DIR}/install_title.bmp ${DM_INSTALLER_ART_DIR}/install_scale.bmp
  ${DM_INSTALLER_ART_DIR}/install.ico)
add_custom_command(OUTPUT ${DM_INSTALLER_ART}
  COMMAND dm_make_installer_art ${DM_INSTALLER_ART_DIR}
  DEPENDS dm_make_installer_art
  COMMENT "Painting the installer's pictures and icon")

dm_resource(install Bitmap "BITMAP_1" ${DM_INSTALLER_ART_DIR}/install_title.bmp)
dm_resource(install Bitmap "BITMAP_2" ${DM_INSTALLER_ART_DIR}/install_scale.bmp)
dm_resource(install Icon "ICON_1" ${DM_INSTALLER_ART_DIR}/install.ico)
# The game's own icon, which the desktop menu entry of the game shows.
if(DEFINED DM_ART_DIR)
  dm_resource(install Icon "GAME_ICON" ${DM_ART_DIR}/dm.ico)
endif()
if(DEFINED DM_DESKTOP_ICON_DIR)
  dm_resource(install Data "GAME_ICON.sizes" ${DM_DESKTOP_ICON_DIR}/dm_icons.bin)
endif()

# Only files the game never opens itself may be stored compressed: the game reads its sounds,
# music and help file by bare name from the same folder, and both programs must stay runnable
# where they are built. Files under 16 bytes would not survive mscompress, so they stay plain.
find_program(DM_MSCOMPRESS mscompress)
set(DM_MEDIUM_DIR ${CMAKE_CURRENT_BINARY_DIR}/medium)
file(MAKE_DIRECTORY ${DM_MEDIUM_DIR})
foreach(name uninstal.txt readme.bat readme.txt)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/installer/${name})
  file(SIZE ${src} size)
  if(DM_MSCOMPRESS AND size GREATER_EQUAL 16)
    add_custom_command(OUTPUT ${DM_MEDIUM_DIR}/${name}_
      COMMAND ${CMAKE_COMMAND} -E copy ${src} ${DM_MEDIUM_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E remove -f ${DM_MEDIUM_DIR}/${name}_
      COMMAND ${DM_MSCOMPRESS} ${DM_MEDIUM_DIR}/${name}
      DEPENDS ${src}
      COMMENT "Compressing ${name} for the distribution medium")
    dm_dist_file(${DM_MEDIUM_DIR}/${name}_ ${name})
  else()
    if(NOT DM_MSCOMPRESS)
      message(WARNING "mscompress not found: ${name} goes onto the medium uncompressed")
    endif()
    dm_dist_file(${src} ${name})
  endif()
endforeach()
