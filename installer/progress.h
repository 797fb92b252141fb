// The installer's progress bar: a level falling in single-precision steps from 204 toward 25,
// truncated to the bar's top. Kept in float on purpose: the bar's last top (24, drawn at 80)
// comes from the rounding of fifteen float subtractions, not from 204 - 179.
#pragma once

#include <cstdint>

constexpr float ProgressStart = 204.0f;
constexpr float ProgressSpan = 179.0f;

inline float ProgressStepFor(int16_t fileCount) { return ProgressSpan / fileCount; }

// One file's step: the level falls, and the bar's top follows it, truncated toward zero.
inline void AdvanceProgress(float& level, int16_t& top, float step) {
  level = level - step;
  top = static_cast<int16_t>(level);
}

// The bar is drawn from this window row down to row 260.
inline int ProgressBarTop(int16_t top) { return top + 56; }
