// The player's raw input: the mouse on the board, the keys. The open box or dialog takes the
// keys first, then the open menu, then the board; the platform decides what they mean.
import { EVENT } from './events.js';
import { typedByte } from './codepage.js';
import { boardPoint } from './layout.js';
import { leaveBar, menuKey, pressCloses } from './menus.js';
import { modal } from './modal.js';
import { push } from './queue.js';
import { unlockAudio } from './sound.js';

const VK_MENU = 0x12, VK_F10 = 0x79;
let board = null; // the canvas, once the game's window shows

function pointOf(e) {
  return boardPoint(e.clientX, e.clientY, board.getBoundingClientRect(), board.width, board.height);
}

export function listenToBoard(canvas) {
  board = canvas;
  // Pointer events, so that a finger's tap is a click at the board pixel under it, at once: the
  // board takes no gesture of the browser's (no scrolling, zoom or long-press menu on it), and
  // the tap makes no mouse events of its own after it.
  canvas.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    const [x, y] = pointOf(e);
    push(EVENT.ButtonDown, x, y);
  });
  canvas.addEventListener('pointermove', (e) => {
    const [x, y] = pointOf(e);
    push(EVENT.MouseMove, x, y, e.buttons & 1);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
}

export function listenToKeys() {
  document.addEventListener('keydown', (e) => {
    unlockAudio();
    if (modal) {
      if (modal.key(e)) e.preventDefault();
      return;
    }
    if (menuKey(e)) {
      e.preventDefault();
      return;
    }
    if (!board) return;
    // The keys the platform reads for the menu bar; whether they open it is its rule.
    if (e.key === 'Alt' || e.key === 'F10') {
      e.preventDefault();
      push(EVENT.KeyDown, e.key === 'Alt' ? VK_MENU : VK_F10, 1);
      return;
    }
    push(EVENT.KeyDown, 0, e.altKey ? 1 : 0);
    // A key with Alt is the game's (the menu's): never the browser's Back or Forward.
    if (e.altKey) e.preventDefault();
    const code = typedByte(e);
    if (code < 0) return;
    e.preventDefault();
    // With Alt held a letter is a menu mnemonic, not typing.
    push(EVENT.Char, code, e.altKey ? 1 : 0);
  });
  document.addEventListener('keyup', (e) => {
    if (modal || !board || (e.key !== 'Alt' && e.key !== 'F10')) return;
    e.preventDefault();
    push(EVENT.KeyUp, e.key === 'Alt' ? VK_MENU : VK_F10, 1);
  });
  // Before the board, a box or the help viewer sees the press: one that closes a menu goes no
  // further, and nor does the click it ends in.
  let swallowClick = false;
  document.addEventListener('pointerdown', (e) => {
    unlockAudio();
    swallowClick = false;
    if (!pressCloses(e.target)) return;
    e.preventDefault();
    e.stopPropagation();
    swallowClick = true;
  }, true);
  document.addEventListener('click', (e) => {
    if (!swallowClick) return;
    swallowClick = false;
    e.preventDefault();
    e.stopPropagation();
  }, true);
  document.addEventListener('pointerdown', () => leaveBar());
  // A finger lets the page start its audio only when it is lifted.
  document.addEventListener('pointerup', unlockAudio);
}
