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
import { menuOf, openMenuBar, setMenu } from './menus.js';
import { keepForOffline } from './offline.js';
import { busyMs, idle, nextEvent, now, passTime, pause, waitForEvent } from './queue.js';
import {
  effectPlaying, effectsInfo, endPiece, musicInfo, pieceEndOf, playEffect, playPiece, stopEffect, stopPiece,
} from './sound.js';
import { keepDriveInStorage } from './storage.js';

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
Module.printErr = (text) => console.error(text);
Module.onAbort = (what) => fault('aborted: ' + what);
Module.onRuntimeInitialized = () => {
  $('loading').hidden = true;
};
keepDriveInStorage(Module);
keepForOffline();
tellWhatChanges();
listenToKeys();
listenToCoachSwitch();

Module.host = {
  seed() {
    const s = new URLSearchParams(location.search).get('seed');
    return s !== null && /^\d+$/.test(s) ? Number(s) : -1;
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
const program = document.createElement('script');
program.src = 'dicemere.js';
program.async = true;
document.body.appendChild(program);
