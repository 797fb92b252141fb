// The one name of the game on the desktop: its desktop entry, the window class on X11, the app id
// on Wayland, its icon and its AppStream component. (CMakeLists.txt reads it from here.)
#pragma once

#define DICEMERE_APP_ID "io.github.dicemere.Dicemere"

// Appended to the id for the help viewer started on its own: its window class and app id.
#define DICEMERE_HELP_ID_SUFFIX ".Help"
