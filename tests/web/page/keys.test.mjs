// Walking round tab stops, menu titles and menu items from the keyboard.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { nextPopup, stepFrom } from '../../../platform/backends/web/page/keys.js';

test('forward and back round a ring, from nothing to the first or the last', () => {
  const cases = [
    // from, of, back, to
    [0, 4, false, 1],
    [3, 4, false, 0],
    [-1, 4, false, 0],
    [0, 4, true, 3],
    [2, 4, true, 1],
    [-1, 4, true, 3],
    [0, 1, false, 0],
    [0, 1, true, 0],
  ];
  for (const [from, n, back, to] of cases) assert.equal(stepFrom(from, n, back), to, `${from} of ${n} ${back}`);
});

test('the arrows step to the next title with a popup, round the bar', () => {
  const P = { items: [] }, C = { id: 1 }; // a popup title, a command title
  const bar = [P, C, P, C];
  const cases = [
    // bar, from, step, to
    [bar, 0, 1, 2],
    [bar, 2, 1, 0],
    [bar, 0, -1, 2],
    [bar, 2, -1, 0],
    [bar, 1, 1, 2],
    [bar, 1, -1, 0],
    [[C, P, C], 1, 1, 1],
    [[C, P, C], 1, -1, 1],
    [[C, C], 0, 1, -1],
  ];
  for (const [menu, from, step, to] of cases) assert.equal(nextPopup(menu, from, step), to, `${from} ${step}`);
});
