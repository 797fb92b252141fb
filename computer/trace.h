// The computer player's decision trace (dm-replay --computer-trace).
#pragma once

extern bool ComputerTraceOn;
