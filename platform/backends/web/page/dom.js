// The page's elements: the few helpers every part that builds them shares.
import { labelParts } from './labels.js';

export const $ = (id) => document.getElementById(id);

// A label into an element: its mnemonic letter underlined, its shortcut in a span of its own.
export function labelInto(element, text) {
  element.textContent = '';
  const { parts, shortcut } = labelParts(text);
  for (const p of parts) {
    if (p.mnemonic) {
      const u = document.createElement('u');
      u.textContent = p.text;
      element.appendChild(u);
    } else {
      element.appendChild(document.createTextNode(p.text));
    }
  }
  if (shortcut) {
    const s = document.createElement('span');
    s.className = 'shortcut';
    s.textContent = shortcut;
    element.appendChild(s);
  }
}

// An element at a rectangle [left, top, width, height] of its window's client area.
export function at(element, rect) {
  element.style.left = rect[0] + 'px';
  element.style.top = rect[1] + 'px';
  element.style.width = rect[2] + 'px';
  element.style.height = rect[3] + 'px';
}
