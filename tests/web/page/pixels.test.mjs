// The platform's pixels into the page's RGBA images.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cursorToRgba, framebufferToRgba } from '../../../platform/backends/web/page/pixels.js';

test('a rectangle of the framebuffer comes out as opaque RGBA, row by row', () => {
  // A 3 x 3 framebuffer at word 2 of the heap, after two words of something else.
  const heap = new Uint32Array([0xdead, 0xbeef,
    0x000000, 0x112233, 0x445566,
    0x778899, 0xaabbcc, 0xddeeff,
    0xff0000, 0x00ff00, 0x0000ff]);
  const out = new Uint8ClampedArray(2 * 2 * 4);
  framebufferToRgba(heap, 2, 3, 1, 1, 3, 3, out);
  assert.deepEqual([...out], [
    0xaa, 0xbb, 0xcc, 255, 0xdd, 0xee, 0xff, 255,
    0x00, 0xff, 0x00, 255, 0x00, 0x00, 0xff, 255]);
  const top = new Uint8ClampedArray(3 * 4);
  framebufferToRgba(heap, 2, 3, 0, 0, 3, 1, top);
  assert.deepEqual([...top], [0, 0, 0, 255, 0x11, 0x22, 0x33, 255, 0x44, 0x55, 0x66, 255]);
});

test("a pointer's masks: black, white, clear, and inverted left clear, across a byte's edge", () => {
  // 10 pixels wide: two bytes a row. Row 0 sets pixels 0, 7, 8 and 9; row 1 is the other way.
  // Masks at bytes 1 (AND) and 5 (XOR) of the heap.
  const and = [0b10000001, 0b11000000, 0b00000000, 0b00000000];
  const xor = [0b10000000, 0b01000000, 0b11111111, 0b00000000];
  const heap = new Uint8Array([9, ...and, ...xor]);
  const out = new Uint8ClampedArray(10 * 2 * 4);
  cursorToRgba(heap, 1, 5, 10, 2, out);
  const pixel = (x, y) => [...out.slice((y * 10 + x) * 4, (y * 10 + x) * 4 + 4)];
  const black = [0, 0, 0, 255], white = [255, 255, 255, 255];
  const clear = [0, 0, 0, 0], inverted = [255, 255, 255, 0];
  assert.deepEqual(pixel(0, 0), inverted);
  assert.deepEqual(pixel(1, 0), black);
  assert.deepEqual(pixel(7, 0), clear);
  assert.deepEqual(pixel(8, 0), clear);
  assert.deepEqual(pixel(9, 0), inverted);
  assert.deepEqual(pixel(0, 1), white);
  assert.deepEqual(pixel(7, 1), white);
  assert.deepEqual(pixel(8, 1), black);
  assert.deepEqual(pixel(9, 1), black);
});
