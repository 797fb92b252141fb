// The board: the game's window client area on a canvas, its title, its pointer, the pixels the
// platform presents.
import { $ } from './dom.js';
import { listenToBoard } from './input.js';
import { boardCssSize } from './layout.js';
import { cursorToRgba, framebufferToRgba } from './pixels.js';

export let canvas = null;
let context = null;
let firstBoardAt = null;
let presents = 0;

function fitCanvas() {
  if (!canvas) return;
  const size = boardCssSize(canvas.width, canvas.height, window.devicePixelRatio);
  canvas.style.width = size.width + 'px';
  canvas.style.height = size.height + 'px';
  $('frame').style.width = canvas.style.width;
}

export function showWindow(title, width, height) {
  setTitle(title);
  canvas = $('board');
  canvas.width = width;
  canvas.height = height;
  context = canvas.getContext('2d', { alpha: false });
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', fitCanvas);
  listenToBoard(canvas);
  $('frame').hidden = false;
}

export function setTitle(title) {
  document.title = title;
  $('title').textContent = title;
}

export function present(heap, base, width, left, top, right, bottom) {
  const img = context.createImageData(right - left, bottom - top);
  framebufferToRgba(heap, base, width, left, top, right, bottom, img.data);
  context.putImageData(img, left, top);
  if (firstBoardAt === null) {
    firstBoardAt = performance.now();
    // The boxes' font, fetched once the board shows, so that the first box has it.
    if (document.fonts) for (const w of ['', 'bold ']) document.fonts.load(`${w}16px "Dicemere Sans"`);
  }
  ++presents;
}

// Milliseconds from navigation to the first board on the canvas.
export const firstBoardMs = () => firstBoardAt;
export const presentCount = () => presents;

// The pointer over the board: kind 0 is a CSS cursor named key; kind 1 a picture from the
// platform's masks, made once for each key (the pointer's name and hot spot).
const cursors = new Map();
function cursorCss(key, kind, heap, and, xor, w, h, hx, hy) {
  if (kind === 0) return key;
  if (cursors.has(key)) return cursors.get(key);
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const g = c.getContext('2d');
  const img = g.createImageData(w, h);
  cursorToRgba(heap, and, xor, w, h, img.data);
  g.putImageData(img, 0, 0);
  const css = `url(${c.toDataURL()}) ${hx} ${hy}, default`;
  cursors.set(key, css);
  return css;
}

export function setCursor(key, kind, heap, and, xor, w, h, hx, hy) {
  if (canvas) canvas.style.cursor = cursorCss(key, kind, heap, and, xor, w, h, hx, hy);
}
