// The page's input queue: what the player did, in order, each with the time it happened on
// the clock the game's tick count runs on. The game drains it and, when it is empty and the
// game waits, sleeps until the next event wakes it.
import { EVENT } from './events.js';

const queue = [];
let wakeUp = null;
let waiting = false;
let inputAt = 0, idleAt = 0;

// The clock the game's tick count runs on: the page's own, or a test's (the page's tests set
// window.dicemereTestClock before the page loads), on which a pause passes at once and time
// moves on by a test's word too, so that a whole game takes what its drawing takes.
let ahead = 0;
const testClock = typeof window !== 'undefined' && window.dicemereTestClock === true;
const nowMs = () => performance.now() + ahead;
export const now = nowMs;
// How long the page really waits for a pause of ms milliseconds of the game's clock.
export function pause(ms) {
  if (!testClock) return ms;
  ahead += ms;
  return 0;
}
export function passTime(ms) {
  if (testClock) ahead += ms;
  return testClock;
}

export function push(kind, a = 0, b = 0, c = 0) {
  const now = nowMs();
  if (kind !== EVENT.MouseMove && kind !== EVENT.Wake && kind !== EVENT.PieceEnded) inputAt = now;
  queue.push([kind, a, b, c, now]);
  if (wakeUp) {
    const w = wakeUp;
    wakeUp = null;
    w();
  }
}

// The oldest event into the game's memory (its kind and three numbers from word at of heap,
// its time at double timeAt of doubles); its kind, EVENT.None when the queue is empty.
export function nextEvent(at, heap, timeAt, doubles) {
  const e = queue.shift();
  if (!e) return EVENT.None;
  heap[at] = e[0];
  heap[at + 1] = e[1];
  heap[at + 2] = e[2];
  heap[at + 3] = e[3];
  doubles[timeAt] = e[4];
  return e[0];
}

// f() after the game has started waiting for input, outside the program's own call.
let onIdle = null;
export function whenIdle(f) {
  onIdle = f;
}

export function waitForEvent() {
  if (queue.length) return Promise.resolve();
  waiting = true;
  idleAt = nowMs();
  if (onIdle) setTimeout(() => {
    if (idle()) onIdle();
  }, 0);
  return new Promise((resolve) => {
    wakeUp = () => {
      waiting = false;
      resolve();
    };
  });
}

// The game waits for input and nothing is queued: every effect of the last input is shown.
export const idle = () => waiting && queue.length === 0;
// How long the last input kept the game busy: from the input to waiting again.
export const busyMs = () => idleAt - inputAt;
