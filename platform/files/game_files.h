// Where the files that travel with the programs (the bundled fonts, the rendered music) are
// looked for: the folder of the running program, the current folder, then the folders added
// here (the build's medium, for the test and replay tools that run from elsewhere).
#pragma once

#include <string>
#include <vector>

namespace plat {

// Those folders in that order, each once; one that cannot be known (no program path) is left out.
std::vector<std::string> GameFileFolders();
void AddGameFileFolder(const std::string& folder);

// The path of `file` in the first of those folders that holds it as a regular file; empty if
// none does.
std::string FindGameFile(const std::string& file);

} // namespace plat
