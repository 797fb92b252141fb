// What the game's help says of the game, checked against the game itself when the help is built:
// every figure of five dice scores what the game scores, the menus topic lists the menus as they
// are, and the texts and file names it quotes are the game's own.
#pragma once

#include "platform/help/helpfile.h"

#include <vector>

std::vector<plat::help::ParseError> CheckGameFacts(const plat::help::HelpFile& help);
