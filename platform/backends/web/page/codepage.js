// The game's text is 8-bit, a character a byte numbered as Latin-1 numbers it (the backend
// turns those bytes into the page's Unicode text the same way). What the page takes from the
// player goes back as such bytes.

// The byte of one character (a string of one UTF-16 unit), or -1 when the code page has none.
export function codePageByte(ch) {
  const code = ch.charCodeAt(0);
  return code <= 0xff ? code : -1;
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
