// The game's text is 8-bit, in the desktop's code page (Windows-1252): ASCII, the euro sign,
// typographic marks and a few letters at 0x80 to 0x9F, Latin-1 from 0xA0 up; its five unused
// bytes stand for the control characters of the same number. The backend hands the page that
// text as Unicode by the same map, and what the page takes from the player goes back as bytes.

// The characters of 0x80 to 0x9F.
const HIGH = [0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160,
  0x2039, 0x152, 0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
  0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178];

// The byte of one character (a string of one UTF-16 unit), or -1 when the code page has none.
export function codePageByte(ch) {
  const code = ch.charCodeAt(0);
  if (code < 0x80 || (code >= 0xa0 && code <= 0xff)) return code;
  const i = HIGH.indexOf(code);
  return i < 0 ? -1 : 0x80 + i;
}

// The bytes of a text, at most size of them. A character the code page has not becomes 0x7f,
// a byte the game's edit boxes refuse, so the text is refused instead of changed.
export function codePageBytes(text, size) {
  const n = Math.min(text.length, Math.max(0, size));
  const bytes = new Uint8Array(n);
  for (let i = 0; i < n; ++i) {
    const b = codePageByte(text[i]);
    bytes[i] = b < 0 ? 0x7f : b;
  }
  return bytes;
}

// The character a key types, as the game's byte, from a keyboard event's key and modifiers;
// -1 when it types none (a key with Ctrl or Meta, a named key, a character outside the code page).
export function typedByte(e) {
  if (e.ctrlKey || e.metaKey) return -1;
  switch (e.key) {
    case 'Enter': return 13;
    case 'Backspace': return 8;
    case 'Escape': return 27;
    case 'Tab': return 9;
  }
  if (e.key.length !== 1) return -1;
  return codePageByte(e.key);
}
