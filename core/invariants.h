// The rules that hold between two messages while a game is in progress, as one check.
#pragma once

#include <string>

class TYachtWindow;

// Answers an empty text when every rule holds, else the first one that does not.
std::string CheckInvariants(const TYachtWindow& w);
