// The menu bar and its popups, built from the platform's model of the menu (its items' text,
// marks and greying); choosing an item hands its id to the game.
import { EVENT } from './events.js';
import { zoom } from './board.js';
import { $, labelInto } from './dom.js';
import { nextPopup, stepFrom } from './keys.js';
import { mnemonicOf } from './labels.js';
import { modal } from './modal.js';
import { push } from './queue.js';

let menuModel = [];
let openMenu = null; // { index, bar, list, selected, select(i) }
let barIndex = -1; // the title the keyboard holds (the platform opened the bar), -1 if none
// The game is running a handler of its own (a pause, the computer's turn): as on the classic
// desktop its bar does not open then; a press on a title waits in the game's queue and opens
// the popup when the game takes it (openMenuPopup). The platform tells the page.
let busy = false;

export function setBusy(b) {
  busy = b;
}

export function closeMenu() {
  if (!openMenu) return;
  openMenu.bar.classList.remove('open');
  openMenu.list.remove();
  openMenu = null;
}

function choose(item) {
  closeMenu();
  if (!item.grayed) push(EVENT.Command, item.id);
}

function openPopup(index, withKeys) {
  closeMenu();
  const item = menuModel[index];
  const bar = $('menubar').children[index];
  if (!item.items) return;
  const list = document.createElement('div');
  list.className = 'popup';
  list.setAttribute('role', 'menu');
  item.items.forEach((sub, i) => {
    const row = document.createElement('div');
    row.className = 'item' + (sub.grayed ? ' grayed' : '') + (sub.checked ? ' checked' : '');
    row.setAttribute('role', sub.checked ? 'menuitemcheckbox' : 'menuitem');
    if (sub.checked) row.setAttribute('aria-checked', 'true');
    if (sub.grayed) row.setAttribute('aria-disabled', 'true');
    labelInto(row, sub.text);
    row.dataset.id = sub.id;
    row.addEventListener('mousedown', (e) => e.preventDefault());
    row.addEventListener('click', () => choose(sub));
    row.addEventListener('mouseenter', () => select(i));
    list.appendChild(row);
  });
  const r = bar.getBoundingClientRect();
  const f = $('frame').getBoundingClientRect();
  // (In the page's own pixels, as the frame's content is laid out.)
  list.style.left = (r.left - f.left) / zoom + 'px';
  list.style.top = (r.bottom - f.top) / zoom + 'px';
  $('frame').appendChild(list);
  bar.classList.add('open');
  openMenu = { index, bar, list, selected: -1 };
  function select(i) {
    if (!openMenu) return;
    openMenu.selected = i;
    [...list.children].forEach((c, j) => c.classList.toggle('selected', j === i));
  }
  openMenu.select = select;
  if (withKeys) select(0);
}

// The bar in the keyboard's hands: a title highlighted, no popup.
function highlightBar(i) {
  barIndex = i;
  [...$('menubar').children].forEach((b, j) => b.classList.toggle('open', j === i));
}

export function leaveBar() {
  if (barIndex < 0) return;
  highlightBar(-1);
}

function barKey(e) {
  if (barIndex < 0) return false;
  const n = menuModel.length;
  switch (e.key) {
    case 'Escape': leaveBar(); return true;
    case 'ArrowRight': highlightBar(stepFrom(barIndex, n, false)); return true;
    case 'ArrowLeft': highlightBar(stepFrom(barIndex, n, true)); return true;
    case 'Enter':
    case 'ArrowDown':
    case ' ': {
      const i = barIndex;
      leaveBar();
      if (menuModel[i].items) openPopup(i, true);
      else choose(menuModel[i]);
      return true;
    }
  }
  return e.key !== 'Alt' && e.key !== 'F10' ? (leaveBar(), false) : true;
}

function stepBar(from, step) {
  const i = nextPopup(menuModel, from, step);
  if (i >= 0) openPopup(i, true);
}

// A key while the bar or a popup is open: true when the menu took it.
export function menuKey(e) {
  if (barKey(e)) return true;
  if (!openMenu) return false;
  const items = menuModel[openMenu.index].items;
  switch (e.key) {
    case 'Escape': closeMenu(); return true;
    case 'ArrowDown': openMenu.select(stepFrom(openMenu.selected, items.length, false)); return true;
    case 'ArrowUp': openMenu.select(stepFrom(openMenu.selected, items.length, true)); return true;
    case 'ArrowRight': stepBar(openMenu.index, 1); return true;
    case 'ArrowLeft': stepBar(openMenu.index, -1); return true;
    case 'Enter':
      if (openMenu.selected >= 0) choose(items[openMenu.selected]);
      return true;
  }
  const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
  const hit = letter && items.find((s) => mnemonicOf(s.text) === letter);
  if (hit) choose(hit);
  return true;
}

// A press anywhere on the page, before anything under it sees it: outside the open popup and
// the bar, it closes the popup, or leaves the bar the keyboard holds, and goes no further (true),
// as a click that closes a desktop menu only closes it.
export function pressCloses(target) {
  if (!openMenu && barIndex < 0) return false;
  if ((openMenu && openMenu.list.contains(target)) || $('menubar').contains(target)) return false;
  closeMenu();
  leaveBar();
  return true;
}

function buildMenuBar() {
  const bar = $('menubar');
  bar.textContent = '';
  menuModel.forEach((item, index) => {
    const b = document.createElement('span');
    b.className = 'bar-item' + (item.grayed ? ' grayed' : '');
    b.setAttribute('role', 'menuitem');
    labelInto(b, item.text);
    b.dataset.id = item.id;
    b.addEventListener('mousedown', (e) => {
      e.preventDefault();
      if (modal) return;
      if (busy) return push(EVENT.MenuPress, index);
      if (!item.items) return choose(item);
      if (openMenu && openMenu.index === index) closeMenu();
      else openPopup(index, false);
    });
    b.addEventListener('mouseenter', () => {
      if (openMenu && openMenu.index !== index && item.items) openPopup(index, false);
    });
    bar.appendChild(b);
  });
}

// The platform's menu, new or changed: the bar again, the open popup open again.
export function setMenu(model) {
  menuModel = model;
  const was = openMenu ? openMenu.index : -1;
  buildMenuBar();
  if (was >= 0) openPopup(was, false);
}

// The platform opens the bar for the keyboard (Alt or F10 alone): its first title highlighted.
export function openMenuBar() {
  closeMenu();
  const first = menuModel.findIndex(() => true);
  if (first >= 0) highlightBar(first);
}

// A press on the bar made while the game was busy has reached it: the title's popup opens.
export function openMenuPopup(index) {
  if (!modal && menuModel[index] && menuModel[index].items) openPopup(index, false);
}

// Where a command is in the bar: [its bar item, whether it is inside that item's popup].
export function menuOf(id) {
  for (let i = 0; i < menuModel.length; ++i) {
    if (!menuModel[i].items && menuModel[i].id === id) return [i, false];
    if (menuModel[i].items && menuModel[i].items.some((s) => s.id === id)) return [i, true];
  }
  return null;
}
