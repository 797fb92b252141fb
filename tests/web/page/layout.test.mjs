// Where the page puts the board, the pointer's pixel, the windows over the board and the help.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { boardPoint, cssFont, helpPosition, pageScale, placeWindow } from '../../../platform/backends/web/page/layout.js';

test('the windows fit the view: whole device pixels on coarse screens, the most that fits on fine ones', () => {
  const frame = [636, 477]; // the board's frame: 632 x 434 and its border, caption and menu bar
  const cases = [
    // view width, height, device pixel ratio -> device pixels per board pixel, smoothed
    [900, 700, 1, 1, false], // the desktop as before: one to one
    [1920, 1080, 1, 2, false], // a large window: the largest whole number
    [1920, 1080, 1.25, 2, false], // browser zoom 125 %: still whole device pixels
    [600, 400, 1, 400 / 477, true], // a window smaller than the board: smoothed
    [390, 844, 3, (390 * 3) / 636, false], // a phone upright: the width it has, nearest-neighbour
    [844, 390, 3, (390 * 3) / 477, false], // the same phone on its side
    [768, 1024, 2, (768 * 2) / 636, false], // a tablet
    [700, 1000, 2, 2, false], // 2.2 would fit: a whole 2 is within a tenth of it
    [768, 1024, 1, 1, false], // a tablet of coarse pixels
    [636, 477, 1, 1, false], // exactly the frame
    [635, 477, 1, 635 / 636, true], // a pixel less
    [0, 0, 1, 0.1, true], // no view yet: small but never nothing
  ];
  for (const [w, h, r, device, smooth] of cases) {
    const s = pageScale(frame[0], frame[1], w, h, r);
    assert.ok(Math.abs(s.device - device) < 1e-9, `${w}x${h}@${r}: ${s.device}, not ${device}`);
    assert.equal(s.smooth, smooth, `${w}x${h}@${r}`);
    // Whatever the scale, the frame is inside the view.
    if (w > 0) assert.ok(frame[0] * s.device <= w * r + 1e-9 && frame[1] * s.device <= h * r + 1e-9, `${w}x${h}@${r}`);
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

test('a window over a scaled board goes where the board pixel is, inside the view', () => {
  // The page at half size (zoom 0.5): the board, 632 x 434 of the page's pixels, is 316 x 217
  // in the view at 10, 20; positions come back in the page's own pixels.
  const board = { left: 10, top: 20, width: 316, height: 217 };
  const client = { left: 3, top: 22, width: 200, height: 100 };
  assert.deepEqual(placeWindow(board, 632, 434, client, 10, 20, 0.5), { left: 20 + 10 - 3, top: 40 + 20 - 22 });
  // Its right and bottom edges kept in a view of 300 x 200 CSS pixels (600 x 400 of the page's).
  const outer = { width: 206, height: 125 };
  assert.deepEqual(placeWindow(board, 632, 434, client, 500, 400, 0.5, outer, { width: 300, height: 200 }),
    { left: 600 - 206, top: 400 - 125 });
  // A window larger than the view keeps its corner on the view.
  assert.deepEqual(placeWindow(board, 632, 434, client, 500, 400, 0.5, { width: 900, height: 900 },
    { width: 300, height: 200 }), { left: 0, top: 0 });
});

test('the help goes beside the board when it fits there, else under it, else over it inside the view', () => {
  const frame = { left: 20, top: 30, right: 652, bottom: 500 };
  const panel = { width: 400, height: 300 };
  assert.deepEqual(helpPosition(frame, panel, { width: 652 + 8 + 400, height: 600 }), { left: 660, top: 30 });
  assert.deepEqual(helpPosition(frame, panel, { width: 652 + 8 + 399, height: 808 }), { left: 20, top: 508 });
  assert.deepEqual(helpPosition(frame, panel, { width: 2000, height: 600, scrollX: 5, scrollY: 7 }), { left: 665, top: 37 });
  // No room beside or under: over the board, its far edges in the view.
  assert.deepEqual(helpPosition(frame, panel, { width: 652 + 8 + 399, height: 807 }), { left: 20, top: 30 });
  assert.deepEqual(helpPosition(frame, panel, { width: 390, height: 320 }), { left: 0, top: 20 });
  // The same at zoom 0.5: the frame's view rectangle is half the page's pixels.
  const half = { left: 10, top: 15, right: 326, bottom: 250 };
  assert.deepEqual(helpPosition(half, panel, { width: 330 + 200, height: 300 }, 0.5), { left: 660, top: 30 });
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
