// Menu, button and dialog labels: which letter is underlined and chooses the label.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { labelParts, mnemonicOf } from '../../../platform/backends/web/page/labels.js';

// The label as plain text with the underlined letters in brackets, and its shortcut.
function shown(text) {
  const { parts, shortcut } = labelParts(text);
  return [parts.map((p) => (p.mnemonic ? `[${p.text}]` : p.text)).join(''), shortcut];
}

test('the letter after a lone & is the mnemonic, && is an ampersand', () => {
  const cases = [
    // label, as shown, shortcut, mnemonic
    ['&Game', '[G]ame', '', 'g'],
    ['E&xit\tAlt+F4', 'E[x]it', 'Alt+F4', 'x'],
    ['Fish && Chips', 'Fish & Chips', '', ''],
    ['Rock &&&Roll', 'Rock &[R]oll', '', 'r'],
    ['&&&&', '&&', '', ''],
    ['Trailing &', 'Trailing &', '', ''],
    ['Plain', 'Plain', '', ''],
    ['', '', '', ''],
    ['&1 Player', '[1] Player', '', '1'],
    ['\u00c9&t\u00e9', '\u00c9[t]\u00e9', '', 't'],
    ['&One &Two', '[O]ne [T]wo', '', 'o'],
    ['Undo\tCtrl+&Z', 'Undo', 'Ctrl+&Z', ''],
  ];
  for (const [label, text, shortcut, mnemonic] of cases) {
    assert.deepEqual(shown(label), [text, shortcut], label);
    assert.equal(mnemonicOf(label), mnemonic, label);
  }
});
