// What the page reads from sound data before Web Audio plays it.

// Seconds from a rendering's start to its piece's end, from its Vorbis comments (plain text
// in its first pages: DICEMERE_PIECE_END=<sample>, at the rate of its identification header);
// null when it does not say. bytes: an ArrayBuffer of the Ogg file.
export function pieceEnd(bytes) {
  const head = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 16384));
  let text = '';
  for (const b of head) text += String.fromCharCode(b);
  const end = /DICEMERE_PIECE_END=(\d+)/.exec(text);
  const id = text.indexOf('\x01vorbis');
  if (!end || id < 0 || id + 16 > head.length) return null;
  const rate = new DataView(bytes, id + 12, 4).getUint32(0, true);
  return rate > 0 ? Number(end[1]) / rate : null;
}

// The samples of a sound the platform has parsed (8-bit unsigned or 16-bit signed little-endian
// PCM, channels interleaved) as one array of -1..1 values a channel; null when not one whole
// frame is there. bytes: a Uint8Array.
export function pcmChannels(bytes, channels, bits) {
  const size = bits / 8;
  const step = size * channels;
  const frames = Math.floor(bytes.length / step);
  if (frames === 0) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out = [];
  for (let ch = 0; ch < channels; ++ch) {
    const samples = new Float32Array(frames);
    for (let i = 0; i < frames; ++i) {
      const at = i * step + ch * size;
      samples[i] = bits === 8 ? (bytes[at] - 128) / 128 : view.getInt16(at, true) / 32768;
    }
    out.push(samples);
  }
  return out;
}
