// Where the page puts the board, the pointer's pixel, the windows over the board and the help.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { boardCssSize, boardPoint, cssFont, helpPosition, placeWindow } from '../../../platform/backends/web/page/layout.js';

test('the board takes whole device pixels per board pixel', () => {
  const cases = [
    // device pixel ratio, scale, CSS width, CSS height (of 632 x 434)
    [1, 1, 632, 434],
    [undefined, 1, 632, 434],
    [0, 1, 632, 434],
    [2, 2, 632, 434],
    [3, 3, 632, 434],
    [1.25, 1, 505.6, 347.2],
    [1.5, 2, 632 * 2 / 1.5, 434 * 2 / 1.5],
    [0.5, 1, 1264, 868],
  ];
  for (const [ratio, scale, width, height] of cases) {
    const s = boardCssSize(632, 434, ratio);
    assert.equal(s.scale, scale, String(ratio));
    assert.ok(Math.abs(s.width - width) < 1e-9 && Math.abs(s.height - height) < 1e-9, String(ratio));
    // Board pixels times the ratio: device pixels, a whole number of them per board pixel.
    if (ratio) assert.ok(Math.abs((s.width * ratio) / 632 - scale) < 1e-9, String(ratio));
  }
});

test("a point on the page falls in the board pixel under it, edges included", () => {
  // The board drawn twice its size at 10, 20 of the page.
  const rect = { left: 10, top: 20, width: 1264, height: 868 };
  const cases = [
    [10, 20, 0, 0],
    [11.9, 21.9, 0, 0],
    [12, 22, 1, 1],
    [9.5, 19.5, -1, -1],
    [10 + 1263.9, 20 + 867.9, 631, 433],
    [10 + 1264, 20 + 868, 632, 434],
    [10 + 200, 20 + 100, 100, 50],
  ];
  for (const [x, y, bx, by] of cases) assert.deepEqual(boardPoint(x, y, rect, 632, 434), [bx, by], `${x},${y}`);
});

test("a window's client area goes to its board pixel, or the board's middle, never off the page", () => {
  const board = { left: 100, top: 50, width: 1264, height: 868 }; // twice the board's 632 x 434
  const client = { left: 3, top: 22, width: 200, height: 100 }; // the frame and caption above it
  assert.deepEqual(placeWindow(board, 632, 434, client, 10, 20), { left: 100 + 20 - 3, top: 50 + 40 - 22 });
  assert.deepEqual(placeWindow(board, 632, 434, client, null, null),
    { left: 100 + 216 * 2 - 3, top: 50 + 167 * 2 - 22 });
  assert.deepEqual(placeWindow({ left: 0, top: 0, width: 632, height: 434 }, 632, 434, client, 0, 0),
    { left: 0, top: 0 });
  // Larger than the board: centred, its corner before the board's, but on the page.
  assert.deepEqual(placeWindow({ left: 10, top: 10, width: 632, height: 434 }, 632, 434,
    { left: 3, top: 22, width: 700, height: 500 }, null, null), { left: 0, top: 0 });
});

test('the help goes beside the board when it fits there, else under it', () => {
  const frame = { left: 20, top: 30, right: 652, bottom: 500 };
  assert.deepEqual(helpPosition(frame, 400, 652 + 8 + 400, 0, 0), { left: 660, top: 30 });
  assert.deepEqual(helpPosition(frame, 400, 652 + 8 + 399, 0, 0), { left: 20, top: 508 });
  assert.deepEqual(helpPosition(frame, 400, 2000, 5, 7), { left: 665, top: 37 });
  assert.deepEqual(helpPosition(frame, 400, 100, 5, 7), { left: 25, top: 515 });
});

test("a platform font becomes the page's font of the same pixel size", () => {
  const cases = [
    [{ face: 'MS Sans Serif', height: -13, weight: 400 }, '13.00px "Dicemere Sans", "Dicemere Sans", sans-serif'],
    [{ face: 'Arial', height: 16, weight: 700 }, 'bold 14.32px "Dicemere Sans", "Dicemere Sans", sans-serif'],
    [{ face: 'helv', height: -8, weight: 600 }, 'bold 8.00px "Dicemere Sans", "Dicemere Sans", sans-serif'],
    [{ face: 'Arial Black', height: -8, weight: 599 }, '8.00px "Arial Black", "Dicemere Sans", sans-serif'],
    [{ face: 'Times New Roman', height: -30, weight: 400 }, '30.00px "Times New Roman", "Dicemere Sans", sans-serif'],
  ];
  for (const [font, css] of cases) assert.equal(cssFont(font), css, font.face);
});
