// The coach's panel: beside the board, the coach's own window as the platform draws it, shown
// while the page's switch is on. The switch is remembered across visits; the coach itself is
// started by the program the first time the switch asks for it.
import { zoom } from './board.js';
import { $ } from './dom.js';
import { helpPosition } from './layout.js';
import { framebufferToRgba } from './pixels.js';

const KEY = 'dicemere.coach';
let canvas = null;
let context = null;

function remembered() {
  try {
    return localStorage.getItem(KEY) === 'on';
  } catch {
    return false; // no storage: the switch starts off and lasts this visit
  }
}

function remember(on) {
  try {
    localStorage.setItem(KEY, on ? 'on' : 'off');
  } catch {
    // as above
  }
}

// The panel beside the board when the view has room on its right, else under it (the page
// then scrolls): never over the board, which it would keep from being played. At the page's
// scale, like every window of the game.
function place() {
  const panel = $('coach');
  if (panel.hidden) return;
  const view = document.documentElement;
  const board = $('frame');
  // Where the view has room for both side by side, the pair is centred instead of the board.
  const width = view.clientWidth / (zoom || 1);
  const both = board.offsetWidth + 8 + panel.offsetWidth;
  if (both <= width) board.style.left = Math.floor((width - both) / 2) + 'px';
  const frame = board.getBoundingClientRect();
  const size = { width: panel.offsetWidth, height: panel.offsetHeight };
  const room = { width: view.clientWidth, height: Infinity, scrollX: window.scrollX, scrollY: window.scrollY };
  const p = helpPosition(frame, size, room, zoom);
  // Under the board, it goes under the switch too.
  if (p.top * (zoom || 1) >= frame.bottom + window.scrollY) p.top += $('coach-control').offsetHeight + 4;
  panel.style.left = p.left + 'px';
  panel.style.top = p.top + 'px';
}

// The switch right under the board's frame, at the page's scale.
function placeSwitch() {
  const board = $('frame');
  if (board.hidden) return;
  const z = zoom || 1;
  const r = board.getBoundingClientRect();
  const control = $('coach-control');
  control.style.left = (r.left + window.scrollX) / z + 'px';
  control.style.top = (r.bottom + window.scrollY) / z + 4 + 'px';
}

window.addEventListener('dicemere-fitted', () => {
  placeSwitch();
  place();
});

function showPanel() {
  const hidden = !(canvas && coachWanted());
  const was = $('coach').hidden;
  $('coach').hidden = hidden;
  placeSwitch();
  place();
  // Without the panel the board takes the middle again, as the page places it.
  if (hidden && !was) window.dispatchEvent(new Event('resize'));
}

// Whether the program should coach: the switch's state.
export const coachWanted = () => $('coach-switch').checked;

export function listenToCoachSwitch() {
  const input = $('coach-switch');
  input.checked = remembered();
  input.addEventListener('change', () => {
    remember(input.checked);
    showPanel();
  });
  // The switch takes no key that belongs to the board.
  input.addEventListener('keydown', (e) => e.stopPropagation());
  input.addEventListener('keyup', (e) => e.stopPropagation());
}

export function showSide(title, width, height) {
  canvas = $('coach-board');
  canvas.width = width;
  canvas.height = height;
  context = canvas.getContext('2d', { alpha: false });
  $('coach-title').textContent = title;
  showPanel();
}

export function presentSide(heap, base, width, left, top, right, bottom) {
  const img = context.createImageData(right - left, bottom - top);
  framebufferToRgba(heap, base, width, left, top, right, bottom, img.data);
  context.putImageData(img, left, top);
}

export function hideSide() {
  canvas = null;
  showPanel();
}
