// The installer's entry: registers its resources and runs it (on whichever backend is set up).
#pragma once

int InstallerMain();
