// The installer's entry: registers its resources and runs it (on whichever backend is set up).
#pragma once

class TModule;

int InstallerMain();
// What InstallerMain does before running the application: the resources, and what the program
// manager must know of the game's files. Tests that run the application themselves call it.
void PrepareInstaller(TModule& module);
