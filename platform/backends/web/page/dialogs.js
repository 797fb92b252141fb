// Message boxes and dialogs, laid out by the platform in the board's pixels: the page puts
// their parts where the platform says and reports what the player does. A dialog's model (in
// the platform) decides what a click, a key or an edit means; the page shows what it holds.
import { EVENT } from './events.js';
import { canvas, zoom } from './board.js';
import { codePageBytes } from './codepage.js';
import { at, labelInto } from './dom.js';
import { stepFrom } from './keys.js';
import { mnemonicOf } from './labels.js';
import { cssFont, placeWindow } from './layout.js';
import { closeMenu } from './menus.js';
import { modal, setModal } from './modal.js';
import { push } from './queue.js';

function overlay() {
  const o = document.createElement('div');
  o.className = 'overlay';
  // The board's own frame is under a modal box: nothing outside the box takes a click.
  o.addEventListener('mousedown', (e) => {
    if (e.target === o) e.preventDefault();
  });
  document.body.appendChild(o);
  return o;
}

// A window over the board whose client area goes to x, y board pixels (centred when null),
// put back there whenever the page is fitted to the view again.
function place(w, x, y) {
  const client = w.querySelector('.client');
  const view = document.documentElement;
  w.style.position = 'absolute';
  if (!canvas) {
    // Before the game's window exists (a box at start-up): in the middle of the page, as the
    // desktop puts it in the middle of the screen.
    w.style.left = Math.max(0, (view.clientWidth - w.offsetWidth) / 2) + 'px';
    w.style.top = Math.max(0, (view.clientHeight - w.offsetHeight) / 3) + 'px';
    return;
  }
  const p = placeWindow(canvas.getBoundingClientRect(), canvas.width, canvas.height,
    { left: client.offsetLeft, top: client.offsetTop, width: client.offsetWidth, height: client.offsetHeight },
    x, y, zoom, { width: w.offsetWidth, height: w.offsetHeight },
    { width: view.clientWidth, height: view.clientHeight });
  w.style.left = p.left + 'px';
  w.style.top = p.top + 'px';
  w.placeAgain = () => place(w, x, y);
}
window.addEventListener('dicemere-fitted', () => {
  for (const w of document.querySelectorAll('.overlay > .window')) if (w.placeAgain) w.placeAgain();
});

let captions = 0;
function windowShell(o, caption, closable, onClose, width, height, font) {
  const w = document.createElement('div');
  w.className = 'window';
  w.setAttribute('role', 'dialog');
  w.setAttribute('aria-modal', 'true');
  const title = document.createElement('div');
  title.className = 'caption';
  const t = document.createElement('span');
  t.textContent = caption;
  // Named by its caption.
  t.id = `caption-${++captions}`;
  w.setAttribute('aria-labelledby', t.id);
  title.appendChild(t);
  if (closable) {
    const x = document.createElement('button');
    x.className = 'close';
    x.tabIndex = -1;
    x.textContent = '\u00d7';
    x.setAttribute('aria-label', 'Close');
    x.addEventListener('click', onClose);
    title.appendChild(x);
  }
  w.appendChild(title);
  const client = document.createElement('div');
  client.className = 'client';
  client.style.width = width + 'px';
  client.style.height = height + 'px';
  client.style.font = cssFont(font);
  w.appendChild(client);
  o.appendChild(w);
  return [w, client];
}

// Tab and Shift+Tab go round the open window's tab stops.
function trapTab(e, root) {
  if (e.key !== 'Tab') return false;
  const stops = [...root.querySelectorAll('.client button, .client input')].filter(
    (c) => !c.disabled && c.tabIndex >= 0);
  if (stops.length === 0) return true;
  const i = stepFrom(stops.indexOf(document.activeElement), stops.length, e.shiftKey);
  stops[i].focus();
  if (stops[i].type === 'text') stops[i].select();
  return true;
}

// ---- message boxes ---------------------------------------------------------------------------
let boxAnswer = 0; // the id of the button that answered the last box, 0 while it is open

export const answerOfBox = () => boxAnswer;

const ICONS = { 0x10: 'stop', 0x20: 'question', 0x30: 'exclamation', 0x40: 'information' };
const ICON_GLYPHS = { stop: '\u2716', question: '?', exclamation: '!', information: 'i' };

export function showBox(m) {
  closeMenu();
  boxAnswer = 0;
  const o = overlay();
  // An id of 0 is no answer: Escape or the close box of a box that has none for them.
  const answer = (id) => {
    if (boxAnswer || !id) return;
    boxAnswer = id;
    o.remove();
    setModal(null);
    push(EVENT.Wake);
  };
  const [w, client] = windowShell(o, m.caption, m.closeBox, () => answer(m.escape), m.width, m.height, m.font);
  w.classList.add('box');
  if (m.icon) {
    const kind = ICONS[m.icon] || 'information';
    const i = document.createElement('div');
    i.className = 'icon ' + kind;
    i.textContent = ICON_GLYPHS[kind];
    at(i, m.iconRect);
    client.appendChild(i);
  }
  const text = document.createElement('div');
  text.className = 'text';
  text.textContent = m.text;
  at(text, m.textRect);
  client.appendChild(text);
  let focus = null;
  const made = m.buttons.map((b) => {
    const e = document.createElement('button');
    labelInto(e, b.label);
    e.dataset.answer = b.id;
    if (b.default) e.classList.add('default');
    at(e, b.rect);
    e.addEventListener('click', () => answer(b.id));
    client.appendChild(e);
    if (b.default && !focus) focus = e;
    return e;
  });
  setModal({
    root: w,
    key(e) {
      if (trapTab(e, w)) return true;
      if (e.key === 'Escape') {
        answer(m.escape);
        return true;
      }
      if (e.key === 'Enter') {
        const f = made.includes(document.activeElement) ? document.activeElement : focus || made[0];
        answer(Number(f.dataset.answer));
        return true;
      }
      // The letters that answer the box are the platform's to say.
      const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
      const id = letter && !e.ctrlKey ? m.keys[letter] : 0;
      if (id) {
        answer(id);
        return true;
      }
      return false;
    },
  });
  place(w, null, null);
  (focus || made[0]).focus();
}

// ---- dialogs ---------------------------------------------------------------------------------
// The open dialog: its overlay; its controls by id ({ element, focusable, kind }); edits: what
// the player's last edit would make of a box and where its caret would be; shown: the text the
// model holds, which is all a box shows.
let dialog = null;

export function showDialog(d) {
  closeMenu();
  const o = overlay();
  const [w, client] = windowShell(o, d.caption, d.closeBox, () => push(EVENT.DialogCloseBox), d.width, d.height, d.font);
  w.classList.add('dialog');
  dialog = { overlay: o, controls: new Map(), edits: new Map(), shown: new Map() };
  const mnemonics = [];
  for (const c of d.controls) {
    let element, focusable;
    if (c.kind === 'radio') {
      element = document.createElement('label');
      element.className = 'radio';
      const input = document.createElement('input');
      input.type = 'radio';
      input.name = 'r' + c.id; // the model groups them, not the browser
      const text = document.createElement('span');
      labelInto(text, c.text);
      element.append(input, text);
      // The model checks and unchecks: the page only reports the click.
      input.addEventListener('click', (e) => {
        e.preventDefault();
        push(EVENT.DialogClick, c.id);
      });
      focusable = input;
    } else if (c.kind === 'edit') {
      element = focusable = document.createElement('input');
      element.type = 'text';
      element.className = 'edit' + (c.border ? ' border' : '');
      element.spellcheck = false;
      element.autocomplete = 'off';
      element.value = c.text;
      // The model decides whether the box takes the new text (its limit, its width, the code
      // page), and the box never shows a text before it has: the browser's edit is taken back
      // at once, before anything is drawn, and only the model's answer puts it in (the game
      // waits in the dialog, so the answer comes before the page is drawn again).
      // An input method (a phone's keyboard, a dead key) composes its text in the box: each
      // step replaces the last, and only the text it ends with is an edit. Taken back step by
      // step, the steps would pile up ("PPiPia").
      let before = [0, 0];
      let composing = false;
      const edited = () => {
        const wanted = element.value;
        const caret = [element.selectionStart, element.selectionEnd];
        element.value = dialog.shown.get(c.id);
        element.setSelectionRange(before[0], before[1]);
        dialog.edits.set(c.id, { text: wanted, caret });
        push(EVENT.DialogEdit, c.id);
      };
      element.addEventListener('compositionstart', () => {
        composing = true;
        before = [element.selectionStart, element.selectionEnd];
      });
      element.addEventListener('compositionend', () => {
        composing = false;
        edited();
      });
      element.addEventListener('beforeinput', (e) => {
        if (!composing && !e.isComposing) before = [element.selectionStart, element.selectionEnd];
      });
      element.addEventListener('input', (e) => {
        if (composing || e.isComposing) return;
        edited();
      });
    } else if (c.kind === 'static') {
      element = document.createElement('div');
      element.className = 'static';
      element.style.textAlign = ['left', 'center', 'right'][c.align] || 'left';
      element.textContent = c.text;
    } else {
      element = focusable = document.createElement('button');
      element.className = 'push';
      labelInto(element, c.text);
      element.addEventListener('click', () => push(EVENT.DialogClick, c.id));
    }
    at(element, c.rect);
    if (focusable) {
      focusable.dataset.id = c.id;
      focusable.tabIndex = c.tabStop ? 0 : -1;
      const m = mnemonicOf(c.text || '');
      if (m && c.kind !== 'edit') mnemonics.push([m, c.id]);
    }
    dialog.controls.set(c.id, { element, focusable, kind: c.kind });
    client.appendChild(element);
  }
  updateDialog(d.controls);
  const focused = () => {
    const f = document.activeElement;
    return f && f.dataset && f.dataset.id ? Number(f.dataset.id) : 0;
  };
  setModal({
    root: w,
    key(e) {
      if (trapTab(e, w)) return true;
      if (e.key === 'Escape') {
        push(EVENT.DialogEscape, focused());
        return true;
      }
      if (e.key === 'Enter') {
        push(EVENT.DialogEnter, focused());
        return true;
      }
      const inEdit = document.activeElement && document.activeElement.type === 'text';
      // The arrows walk the focused control's group, as the platform's model decides; an
      // edit box keeps them for its caret.
      const arrow = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'].indexOf(e.key);
      if (arrow >= 0 && !inEdit) {
        push(EVENT.DialogArrow, focused(), arrow);
        return true;
      }
      const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
      if (letter && (e.altKey || !inEdit)) {
        const hit = mnemonics.find(([m]) => m === letter);
        if (hit) {
          const c = dialog.controls.get(hit[1]);
          if (c.focusable && !c.focusable.disabled) c.focusable.focus();
          push(EVENT.DialogClick, hit[1]);
          return true;
        }
      }
      return false;
    },
  });
  place(w, d.x, d.y);
  const first = d.focus && dialog.controls.get(d.focus);
  if (first && first.focusable) {
    first.focusable.focus();
    if (first.kind === 'edit') first.focusable.select();
  }
}

// The controls as the model holds them now.
export function updateDialog(controls) {
  if (!dialog) return;
  for (const c of controls) {
    const shown = dialog.controls.get(c.id);
    if (!shown) continue;
    const e = shown.focusable;
    if (shown.kind === 'radio') e.checked = c.checked;
    if (shown.kind === 'edit') {
      dialog.shown.set(c.id, c.text);
      if (e.value !== c.text) {
        // The edit taken: its caret where the browser put it; otherwise where it was.
        const edit = dialog.edits.get(c.id);
        const caret = edit && edit.text === c.text ? edit.caret
          : [Math.min(e.selectionStart, c.text.length), Math.min(e.selectionEnd, c.text.length)];
        e.value = c.text;
        e.setSelectionRange(caret[0], caret[1]);
      }
    }
    if (e) e.disabled = !c.enabled;
    shown.element.classList.toggle('disabled', !c.enabled);
    if (c.default) shown.element.classList.add('default');
  }
}

export function focusControl(id) {
  const c = dialog && dialog.controls.get(id);
  if (c && c.focusable) c.focusable.focus();
}

export function closeDialog() {
  if (!dialog) return;
  dialog.overlay.remove();
  dialog = null;
  setModal(null);
}

// The text the player's last edit of box id would make, as the game's bytes into heap from
// offset (at most size of them); their count.
export function editText(id, heap, offset, size) {
  const edit = dialog && dialog.edits.get(id);
  const bytes = codePageBytes(edit ? edit.text : '', size);
  heap.set(bytes, offset);
  return bytes.length;
}

// The title of the open box or dialog, null when none is open; the open box's text.
export const modalCaption = () => (modal ? modal.root.querySelector('.caption span').textContent : null);
export const boxText = () =>
  (modal && modal.root.classList.contains('box') ? modal.root.querySelector('.text').textContent : null);
