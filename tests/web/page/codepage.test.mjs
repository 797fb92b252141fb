// What the page hands the game as its 8-bit text: the keys' characters and the edit boxes' text.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { codePageByte, codePageBytes, typedByte } from '../../../platform/backends/web/page/codepage.js';

test('every byte of the code page comes back from the character the backend makes of it', () => {
  // The backend writes the game's bytes as the desktop's code page shows them: Latin-1 but for
  // 0x80 to 0x9F, where the euro sign and the typographic marks are.
  for (let b = 0x20; b <= 0xff; ++b) {
    if (b >= 0x80 && b < 0xa0) continue;
    assert.equal(codePageByte(String.fromCharCode(b)), b, b.toString(16));
  }
  const high = [['\u20ac', 0x80], ['\u201a', 0x82], ['\u2019', 0x92], ['\u0178', 0x9f], ['\u0081', 0x81], ['\u009d', 0x9d]];
  for (const [ch, b] of high) assert.equal(codePageByte(ch), b, ch);
  // Latin-1's controls where the code page has characters, and what it has not at all.
  for (const ch of ['\u0080', '\u0092', '\u0100', '\u20ad', '\ud83c']) assert.equal(codePageByte(ch), -1, ch);
});

test('a key types its byte, named keys their control byte, others nothing', () => {
  const cases = [
    [{ key: 'a' }, 0x61],
    [{ key: 'A', altKey: true }, 0x41], // Alt: the board reads it as a mnemonic
    [{ key: '\u00e9' }, 0xe9],
    [{ key: '\u00ff' }, 0xff],
    [{ key: '\u20ac' }, 0x80],
    [{ key: '\u0100' }, -1],
    [{ key: 'Enter' }, 13],
    [{ key: 'Backspace' }, 8],
    [{ key: 'Escape' }, 27],
    [{ key: 'Tab' }, 9],
    [{ key: 'ArrowLeft' }, -1],
    [{ key: 'F1' }, -1],
    [{ key: 'c', ctrlKey: true }, -1],
    [{ key: 'v', metaKey: true }, -1],
    [{ key: 'Enter', ctrlKey: true }, -1],
  ];
  for (const [e, byte] of cases) assert.equal(typedByte(e), byte, JSON.stringify(e));
});

test("an edit box's text: its bytes up to the limit, 0x7f for what the code page has not", () => {
  const cases = [
    ['Zo\u00eb', 10, [0x5a, 0x6f, 0xeb]],
    ['\u20ac5', 10, [0x80, 0x35]],
    ['\u01005', 10, [0x7f, 0x35]],
    ['\ud83c\udfb2', 10, [0x7f, 0x7f]],
    ['abcdef', 3, [0x61, 0x62, 0x63]],
    ['abc', 0, []],
    ['abc', -1, []],
    ['', 5, []],
  ];
  for (const [text, size, bytes] of cases) assert.deepEqual([...codePageBytes(text, size)], bytes, text);
});
