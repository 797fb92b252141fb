# The desktop icons of the game, the installer and the help viewer, drawn at every size by
# dm_make_desktop_icons: PNG files for the icon theme, and icon sets linked into the programs,
# which their windows show (docks and task switchers pick the size they need).
# (DM_DESKTOP_ICON_DIR and DM_DESKTOP_ICON_SIZES come from the top folder, which installs them.)
file(MAKE_DIRECTORY ${DM_DESKTOP_ICON_DIR})

add_executable(dm_make_desktop_icons art/make_desktop_icons.cpp art/desktop_icons.cpp)
target_link_libraries(dm_make_desktop_icons PRIVATE dm_art_lib dm_png_lib)

set(DM_DESKTOP_ICONS ${DM_DESKTOP_ICON_DIR}/dm_icons.bin ${DM_DESKTOP_ICON_DIR}/install_icons.bin
  ${DM_DESKTOP_ICON_DIR}/help_icons.bin)
foreach(size ${DM_DESKTOP_ICON_SIZES})
  list(APPEND DM_DESKTOP_ICONS ${DM_DESKTOP_ICON_DIR}/${DICEMERE_APP_ID}-${size}.png
    ${DM_DESKTOP_ICON_DIR}/installer-${size}.png)
endforeach()
foreach(size 192 512)
  list(APPEND DM_DESKTOP_ICONS ${DM_DESKTOP_ICON_DIR}/${DICEMERE_APP_ID}-${size}.png)
endforeach()
add_custom_command(OUTPUT ${DM_DESKTOP_ICONS}
  COMMAND dm_make_desktop_icons ${DM_DESKTOP_ICON_DIR} ${DICEMERE_APP_ID}
  DEPENDS dm_make_desktop_icons
  COMMENT "Drawing the desktop icons")
add_custom_target(dm_desktop_icons ALL DEPENDS ${DM_DESKTOP_ICONS})

dm_resource(dm Data "ICON_1.sizes" ${DM_DESKTOP_ICON_DIR}/dm_icons.bin)
dm_resource(install Data "ICON_1.sizes" ${DM_DESKTOP_ICON_DIR}/install_icons.bin)
# The help viewer's icon: the game shows it on the viewer's window, and the installer puts it on
# the menu's Help item.
dm_resource(dm Data "HELP_ICON.sizes" ${DM_DESKTOP_ICON_DIR}/help_icons.bin)
dm_resource(install Data "HELP_ICON.sizes" ${DM_DESKTOP_ICON_DIR}/help_icons.bin)
