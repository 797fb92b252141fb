// A label as the platform writes it: '&' marks the mnemonic letter ("&&" is an ampersand, a
// lone '&' at the end stays one), and a tab separates the shortcut's text.

// The label's pieces in order, each { text, mnemonic }, and the shortcut's text ('' if none).
export function labelParts(text) {
  const [label, shortcut = ''] = text.split('\t');
  const parts = [];
  for (let i = 0; i < label.length; ++i) {
    let mnemonic = false;
    if (label[i] === '&' && i + 1 < label.length) {
      ++i;
      mnemonic = label[i] !== '&';
    }
    parts.push({ text: label[i], mnemonic });
  }
  return { parts, shortcut };
}

// The letter that chooses the label from the keyboard, lower case; '' when it has none.
export function mnemonicOf(text) {
  const hit = labelParts(text).parts.find((p) => p.mnemonic);
  return hit ? hit.text.toLowerCase() : '';
}
