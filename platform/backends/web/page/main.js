// The page's side of the web backend: the elements the player sees and the raw input it gives.
// Everything that decides (what a click does, which items are checked or greyed, a box's
// buttons, a dialog's controls and limits) comes from the platform's code in the WebAssembly.
// This module ties the page's parts to the program: what the program calls (Module.host),
// what a test can ask (window.dicemere), then the program itself.
import { lastSaid, tellWhatChanges } from './announce.js';
import { firstBoardMs, present, presentCount, setCursor, setTitle, showWindow } from './board.js';
import { coachWanted, hideSide, listenToCoachSwitch, presentSide, showSide } from './coach.js';
import {
  answerOfBox, boxText, closeDialog, editText, focusControl, modalCaption, showBox, showDialog, updateDialog,
} from './dialogs.js';
import { $ } from './dom.js';
import { closeHelp, helpFound, helpQuery, showHelp } from './help.js';
import { listenToKeys } from './input.js';
import { menuOf, openMenuBar, openMenuPopup, setBusy, setMenu } from './menus.js';
import { keepForOffline } from './offline.js';
import { busyMs, idle, nextEvent, now, passTime, pause, waitForEvent } from './queue.js';
import {
  effectPlaying, effectsInfo, endPiece, musicInfo, pieceEndOf, playEffect, playPiece, stopEffect, stopPiece,
} from './sound.js';
import { keepDriveInStorage, lockDrive, unlockDrive } from './storage.js';

// The program's object: the compiled program reads it when it loads and calls Module.host.
const Module = (window.Module = window.Module || {});

// A fault must be seen, never a page that silently stops.
function fault(text) {
  console.error(text);
  const banner = $('fault');
  if (banner) {
    banner.textContent = 'The game stopped: ' + text;
    banner.hidden = false;
  }
}
window.addEventListener('error', (e) => fault(String(e.message || e.error)));
window.addEventListener('unhandledrejection', (e) => fault(String(e.reason)));
Module.print = (text) => console.log(text);
Module.printErr = (text) => {
  console.error(text);
  // A server that sends the program as something else than WebAssembly: the browser compiles
  // it the slow way, and a stricter one not at all. Said in words, with what to do.
  if (/MIME type/i.test(text))
    note('The server does not send dicemere.wasm as application/wasm: it must (./web.sh\'s server does), or the game starts slowly or not at all.');
};
Module.onAbort = (what) => fault('aborted: ' + what);
Module.onRuntimeInitialized = () => {
  $('loading').hidden = true;
};
// What the page has to tell the player besides the game: once each, in words.
export function note(text) {
  const p = $('note');
  if (p && !p.textContent.includes(text)) {
    p.textContent = (p.textContent ? p.textContent + ' ' : '') + text;
    p.hidden = false;
  }
}

// The clock the dice are seeded from is the classic desktop's: seconds in a signed 32-bit
// number. ?seed=N starts it at N; anything else is refused, not quietly replaced.
export const SEED_MAX = 2147483647;
export function seedOf(search) {
  const s = new URLSearchParams(search).get('seed');
  if (s === null) return { seed: -1 };
  if (!/^\d+$/.test(s) || Number(s) > SEED_MAX)
    return { error: `The seed "${s}" is not a whole number from 0 to ${SEED_MAX}, the seconds the game's clock holds.` };
  return { seed: Number(s) };
}

// While a game is under way, leaving the page (a reload, Back, closing the tab) asks first.
let playing = false;
window.addEventListener('beforeunload', (e) => {
  if (!playing) return;
  e.preventDefault();
  e.returnValue = '';
});

const asked = seedOf(location.search);
keepDriveInStorage(Module, note);
keepForOffline();
tellWhatChanges();
listenToKeys();
listenToCoachSwitch();

Module.host = {
  seed: () => asked.seed,
  setBusy,
  openMenuPopup,
  lockDrive,
  unlockDrive,
  gameInProgress(b) {
    playing = b;
  },
  now,
  pause,
  showWindow,
  setTitle,
  setMenu,
  present,
  nextEvent,
  openMenuBar,
  waitForEvent,
  showBox,
  boxAnswer: answerOfBox,
  showDialog,
  updateDialog,
  closeDialog,
  focusControl,
  editText,
  setCursor,
  playEffect,
  stopEffect,
  effectPlaying,
  showHelp,
  helpFound,
  closeHelp,
  playPiece,
  stopPiece,
  helpQuery,
  coachWanted,
  showSide,
  presentSide,
  hideSide,
  gameEnded() {
    $('frame').hidden = true;
    $('ended').hidden = false;
  },
};

// What a test (or a curious player) can ask the page.
window.dicemere = {
  idle,
  modal: modalCaption,
  boxText,
  presents: presentCount,
  effects: effectsInfo,
  music: musicInfo,
  pieceEnd: pieceEndOf,
  endPiece,
  firstBoardMs,
  busyMs,
  menuOf,
  // How often the page read the game's state after an action, and what the live region said last.
  said: lastSaid,
  // Moves a test's clock on (see queue.js); false on the page's own clock.
  passTime,
};

// The program last, once everything it calls is there.
if (asked.error) {
  $('loading').hidden = true;
  note(asked.error);
} else {
  const program = document.createElement('script');
  program.src = 'dicemere.js';
  program.async = true;
  program.addEventListener('error', () => {
    $('loading').hidden = true;
    note('The game\'s program (dicemere.js) could not be loaded: serve the whole folder the build made from a web server.');
  });
  document.body.appendChild(program);
}
