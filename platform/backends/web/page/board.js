// The board: the game's window client area on a canvas, its title, its pointer, the pixels the
// platform presents.
import { $ } from './dom.js';
import { listenToBoard } from './input.js';
import { pageScale } from './layout.js';
import { cursorToRgba, framebufferToRgba } from './pixels.js';

export let canvas = null;
let context = null;
let firstBoardAt = null;
let presents = 0;

// The page's scale: CSS pixels per pixel of the page's own (the board's, its frame's, its
// windows'), the same for all of them.
export let zoom = 1;

// The game's windows fitted to the view, now and after every change of its size or pixel
// density (a turned phone, a resized window, browser zoom, a phone's keyboard), at any moment
// of the game: the board keeps its pixels, and the windows open over it are put back in place.
function fitPage() {
  if (!canvas) return;
  const frame = $('frame');
  const ratio = window.devicePixelRatio || 1;
  const view = document.documentElement;
  const scale = pageScale(frame.offsetWidth, frame.offsetHeight, view.clientWidth, view.clientHeight, ratio);
  zoom = scale.device / ratio;
  document.body.style.zoom = zoom;
  canvas.classList.toggle('smooth', scale.smooth);
  // Centred across the view, its corner on a whole device pixel.
  const spare = view.clientWidth * ratio - frame.offsetWidth * scale.device;
  frame.style.left = Math.max(0, Math.floor(spare / 2)) / scale.device + 'px';
  window.dispatchEvent(new Event('dicemere-fitted'));
}

let density = null;
function watchDensity() {
  // A media query for the present ratio, asked again whenever it stops matching.
  if (density) density.removeEventListener('change', onDensity);
  density = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
  density.addEventListener('change', onDensity);
}
function onDensity() {
  watchDensity();
  fitPage();
}

export function showWindow(title, width, height) {
  setTitle(title);
  canvas = $('board');
  canvas.width = width;
  canvas.height = height;
  context = canvas.getContext('2d', { alpha: false });
  listenToBoard(canvas);
  $('frame').hidden = false;
  fitPage();
  window.addEventListener('resize', fitPage);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fitPage);
  watchDensity();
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
