// The coach's lines of dm-replay's record.
#pragma once

#include "coach/review.h"
#include "platform/win/record.h"

// {"coach":{"seat":S,"turn":T,"roll":R,"faces":[...],"open":[rows],"chosen":A,"best":A,
// "value_chosen":V,"value_best":V}}, an action A being {"keep":[dice left on the table]} or
// {"score":ROW}, the values the seat's expected final totals.
plat::Json CoachJson(const coach::Judged& judged);
