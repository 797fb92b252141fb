// What a screen reader hears: after each action, once the game waits again, the page says in
// words what changed on the board (the dice on the table and in the cup, a score entered or
// taken back, whose turn it is, the end of the game), from the game's own state (the dump
// dm-replay prints, read through the program's dicemere_state). It never changes the game.
import { $ } from './dom.js';
import { modal } from './modal.js';
import { whenIdle } from './queue.js';

// The sheet's categories, 1 to 12, as it prints them.
const CATEGORIES = ['', 'Yacht', 'Large Straight', 'Small Straight', 'Four of a Kind', 'Full House',
  'Sixes', 'Fives', 'Fours', 'Threes', 'Twos', 'Ones', 'Choice'];

let last = null;
let said = '';
let readings = 0; // the game's state read, each time the game waits after an action

function gameState() {
  const Module = window.Module;
  if (!Module || !Module._dicemere_state) return null;
  const heap = Module.HEAPU8;
  const at = Module._dicemere_state();
  return JSON.parse(new TextDecoder().decode(heap.subarray(at, heap.indexOf(0, at)))).state;
}

function nameOf(state, seat) {
  const name = (state.PlayerNames[seat] || '').trim();
  if (name) return name;
  return seat === 0 ? 'The computer' : `Player ${seat}`;
}

const list = (faces) => (faces.length > 1 ? faces.slice(0, -1).join(', ') + ' and ' + faces[faces.length - 1] : String(faces[0]));

// The sentences for the change from before to now (both game states).
export function describeChange(was, now) {
  if (!now || !was) return [];
  const out = [];
  if (now.GameInProgress && !was.GameInProgress) out.push('A new game.');
  const going = now.GameInProgress && was.GameInProgress;
  now.ScoreSheets.forEach((sheet, seat) => {
    sheet.Scores.forEach((v, i) => {
      const w = was.ScoreSheets[seat].Scores[i];
      if (v === w || !going) return;
      if (v >= 0 && w < 0) out.push(`${nameOf(now, seat)} scores ${v} for ${CATEGORIES[i + 1]}; total ${sheet.Total}.`);
      else if (v < 0 && w >= 0) out.push(`${nameOf(now, seat)}'s ${CATEGORIES[i + 1]} is open again.`);
    });
  });
  const dice = (s) => s.Dice.map((d) => `${d.Face}/${d.InCup}/${d.Place}`).join(' ');
  if (now.GameInProgress && dice(now) !== dice(was)) {
    const table = now.Dice.filter((d) => !d.InCup && d.Face > 0).map((d) => d.Face);
    const cup = now.Dice.filter((d) => d.InCup).length;
    out.push(table.length ? `On the table: ${list(table)}.` : 'No dice on the table.');
    out.push(cup === 0 ? 'The cup is empty.' : `In the cup: ${cup === 1 ? 'one die' : cup + ' dice'}.`);
  }
  if (now.GameInProgress) {
    const who = nameOf(now, now.CurrentPlayer);
    // A finished turn waits for the next click on the cup, which hands the dice over.
    if (now.HandOverPending && (!was.HandOverPending || now.CurrentPlayer !== was.CurrentPlayer)) {
      out.push(`${who}'s turn is over.`);
    } else if (!now.HandOverPending && (now.CurrentPlayer !== was.CurrentPlayer || was.HandOverPending || !was.GameInProgress)) {
      out.push(`${who}'s turn.`);
    }
  }
  if (!now.GameInProgress && was.GameInProgress) {
    const totals = now.ScoreSheets.map((s, seat) => [seat, s])
      .filter(([, s]) => s.Scores.some((v) => v >= 0))
      .map(([seat, s]) => `${nameOf(now, seat)} ${s.Total}`);
    out.push(totals.length ? `The game is over: ${totals.join(', ')}.` : 'The game is over.');
  }
  return out;
}

function speak() {
  // A box or dialog is open in the middle of a change (a new game's questions): its own
  // caption and text are what the reader hears then.
  if (modal) return;
  let now;
  try {
    now = gameState();
  } catch (err) {
    console.info(`The page cannot read the game's state (${err.message || err}).`);
    return;
  }
  // The first reading is what the board shows from the start: nothing has changed yet.
  const words = describeChange(last, now);
  last = now;
  ++readings;
  if (!words.length) return;
  said = words.join(' ');
  $('said').textContent = said;
}

export function tellWhatChanges() {
  whenIdle(speak);
}

// For the page's tests: how often the state was read, and what the live region says now.
export const lastSaid = () => [readings, said];
