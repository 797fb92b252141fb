// Pixels from the platform's memory into the page's RGBA images.

// A rectangle of the framebuffer (0x00RRGGBB words, width a row, from word base) into out,
// RGBA bytes of (right - left) x (bottom - top), opaque.
export function framebufferToRgba(words, base, width, left, top, right, bottom, out) {
  const w = right - left;
  let o = 0;
  for (let y = top; y < bottom; ++y) {
    let i = base + y * width + left;
    for (let x = 0; x < w; ++x, ++i, o += 4) {
      const p = words[i];
      out[o] = (p >>> 16) & 0xff;
      out[o + 1] = (p >>> 8) & 0xff;
      out[o + 2] = p & 0xff;
      out[o + 3] = 255;
    }
  }
}

// A pointer's picture from its two one-bit masks (rows padded to whole bytes, from bytes and
// and xor of bytes) into out, RGBA bytes of w x h. AND 0: black or white; AND 1 XOR 0: the
// screen shows through. An inverted screen (AND 1 XOR 1) cannot be shown by a page's pointer:
// left transparent, as the desktop does.
export function cursorToRgba(bytes, and, xor, w, h, out) {
  const stride = (w + 7) >> 3;
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const i = y * stride + (x >> 3), bit = 0x80 >> (x & 7);
      const a = bytes[and + i] & bit, v = bytes[xor + i] & bit;
      const o = (y * w + x) * 4;
      const value = v ? 255 : 0;
      out[o] = out[o + 1] = out[o + 2] = value;
      out[o + 3] = a ? 0 : 255;
    }
}
