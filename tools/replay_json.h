// The replay driver's own lines of the record: what the game reports to the driver as plain
// data, written as JSON here rather than in the game.
#pragma once

#include "computer/trace.h"
#include "platform/win/record.h"
#include "shell/state_json.h"

// {"computer":{"roll":R,"dice":[...],"open":[...],"scored":{"category":C,"value":V}}} or, when
// dice go back, ..."returned":[...]}}.
plat::Json ComputerTraceJson(const computer::DecisionNote& note);
