// What the page reads from the music's renderings and the effects' samples.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { pcmChannels, pieceEnd } from '../../../platform/backends/web/page/audio_data.js';

// The first bytes of an Ogg Vorbis file as far as the page reads them: the identification
// header (its rate at 12 bytes after its "\x01vorbis") and, after it, a comment.
function rendering({ rate = 44100, comment = 'DICEMERE_PIECE_END=88200', padding = 0 } = {}) {
  const bytes = [...'OggS'].map((c) => c.charCodeAt(0)).concat(new Array(24).fill(0));
  bytes.push(1, ...[...'vorbis'].map((c) => c.charCodeAt(0)), 0, 0, 0, 0, 2);
  bytes.push(rate & 0xff, (rate >> 8) & 0xff, (rate >> 16) & 0xff, (rate >>> 24) & 0xff);
  bytes.push(...new Array(padding).fill(0x20));
  bytes.push(...[...comment].map((c) => c.charCodeAt(0)));
  return new Uint8Array(bytes).buffer;
}

test("a rendering's comment tells the piece's end in seconds", () => {
  assert.equal(pieceEnd(rendering()), 2);
  assert.equal(pieceEnd(rendering({ rate: 22050, comment: 'x DICEMERE_PIECE_END=11025 y' })), 0.5);
  assert.equal(pieceEnd(rendering({ rate: 48000, comment: 'DICEMERE_PIECE_END=0' })), 0);
});

test('a rendering that does not tell its end, or its rate, has none', () => {
  assert.equal(pieceEnd(rendering({ comment: 'ARTIST=nobody' })), null);
  assert.equal(pieceEnd(rendering({ comment: 'DICEMERE_PIECE_END=' })), null);
  assert.equal(pieceEnd(rendering({ rate: 0 })), null);
  // Only the first 16 KiB are read.
  assert.equal(pieceEnd(rendering({ padding: 16384 })), null);
  // The identification header cut inside its rate (the comment before it, for once).
  const cut = [...'DICEMERE_PIECE_END=88200\x01vorbis'].map((c) => c.charCodeAt(0)).concat([0, 0, 0, 0, 2, 0x44, 0xac, 0]);
  assert.equal(pieceEnd(new Uint8Array(cut).buffer), null);
  assert.equal(pieceEnd(new Uint8Array(cut.concat([0])).buffer), 2);
  assert.equal(pieceEnd(new ArrayBuffer(0)), null);
});

test('8-bit and 16-bit samples, one array a channel, a partial frame dropped', () => {
  const eight = pcmChannels(new Uint8Array([0, 128, 255, 64]), 1, 8);
  assert.deepEqual(eight.map((c) => [...c]), [[-1, 0, 127 / 128, -0.5]]);
  // 16-bit little-endian stereo: left -32768, 16384; right 32767, -1; then half a frame.
  const bytes = new Uint8Array([0x00, 0x80, 0xff, 0x7f, 0x00, 0x40, 0xff, 0xff, 0x12, 0x34]);
  const stereo = pcmChannels(bytes.subarray(0), 2, 16);
  assert.deepEqual(stereo.map((c) => [...c]), [[-1, 0.5], [32767 / 32768, -1 / 32768]]);
  // A view into a larger buffer reads from the view's start.
  const inside = pcmChannels(new Uint8Array([9, 9, 0x00, 0x40]).subarray(2), 1, 16);
  assert.deepEqual([...inside[0]], [0.5]);
  assert.equal(pcmChannels(new Uint8Array([1, 2, 3]), 2, 16), null);
  assert.equal(pcmChannels(new Uint8Array([]), 1, 8), null);
});
