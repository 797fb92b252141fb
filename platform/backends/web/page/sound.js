// Sound through Web Audio: the effects from the samples the platform parsed, and the music
// from the build's renderings of the sequencer's pieces.
import { EVENT } from './events.js';
import { pcmChannels, pieceEnd } from './audio_data.js';
import { now, push } from './queue.js';

let audio = null;
let effectsStarted = 0;
let effect = null; // { source, until, loop }

// The browser holds audio back until the player's first click or key, so the output is made
// inside that very event, before the game hears of it: the effect it causes is heard. An
// effect before any (none the player caused) stays silent and only takes its time.
export function unlockAudio() {
  // Alt alone, Escape and the like do not let a page start its audio: asked then, the
  // browser refuses with a warning. The next click or key does.
  if (navigator.userActivation && !navigator.userActivation.isActive) return;
  if (!audio) {
    const C = window.AudioContext || window.webkitAudioContext;
    if (!C) return;
    audio = new C();
  }
  if (audio.state === 'suspended') audio.resume();
  startMusic();
}

// The sequencer's piece, rendered at build time by the desktop's synthesiser. Its end (the
// moment its last beat is over, which the rendering's comments tell; its samples go on while
// the last notes die away) is posted to the game as the desktop's sequencer does, and the
// game's own handler plays it again, over the notes still ringing: no loop of Web Audio's. A
// piece the game asks for before the first click or key starts with it.
const music = { name: null, wanted: false, source: null, tail: null, offset: 0, startedAt: 0, starts: 0, bytes: new Map(), buffers: new Map(), ends: new Map() };

function musicBuffer(name) {
  if (music.buffers.has(name)) return music.buffers.get(name);
  if (!music.bytes.has(name)) {
    music.bytes.set(name, fetch(`music/${name}.ogg`).then((r) => {
      if (!r.ok) throw new Error(`HTTP ${r.status}`);
      return r.arrayBuffer();
    }));
  }
  if (!audio) return null;
  const decoded = music.bytes.get(name).then((b) => {
    music.ends.set(name, pieceEnd(b));
    return audio.decodeAudioData(b);
  });
  music.buffers.set(name, decoded);
  decoded.catch((err) => console.info(`The music ${name} cannot be played (${err.message || err}).`));
  return decoded;
}

function startMusic() {
  if (!music.wanted || music.source || !audio) return;
  const name = music.name;
  musicBuffer(name).then((buffer) => {
    if (!music.wanted || music.source || music.name !== name) return;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    const offset = music.offset < buffer.duration ? music.offset : 0;
    source.start(0, offset);
    music.startedAt = audio.currentTime - offset;
    music.source = source;
    ++music.starts;
    const ended = () => {
      if (music.source !== source) return; // stopped by the game, or its end already told
      music.source = null;
      music.tail = source; // its last notes ring on under the next start
      music.wanted = false;
      music.offset = 0;
      push(EVENT.PieceEnded);
    };
    const end = music.ends.get(name);
    if (end !== null && end !== undefined && offset < end) setTimeout(ended, (end - offset) * 1000);
    source.onended = () => {
      if (music.tail === source) music.tail = null;
      ended();
    };
  }, () => {});
}

function stopSounding() {
  const source = music.source;
  if (!source) return;
  music.offset = audio.currentTime - music.startedAt;
  music.source = null;
  try { source.stop(); } catch { /* it had ended */ }
}

export function playPiece(name, fromStart) {
  stopSounding();
  if (fromStart || music.name !== name) music.offset = 0;
  music.name = name;
  music.wanted = true;
  // Its bytes are fetched with the first click or key, which lets it sound, not before: the
  // piece is most of what the page would fetch, and the board needs none of it.
  startMusic();
}

export function stopPiece() {
  music.wanted = false;
  stopSounding();
  const tail = music.tail;
  music.tail = null;
  if (tail) try { tail.stop(); } catch { /* it had ended */ }
}

export function stopEffect() {
  if (!effect) return;
  try { effect.source.stop(); } catch { /* it had ended */ }
  effect = null;
}

export function playEffect(bytes, channels, rate, bits, loop) {
  const ctx = audio;
  if (!ctx) return false;
  stopEffect();
  const samples = pcmChannels(bytes, channels, bits);
  if (!samples) return false;
  const buffer = ctx.createBuffer(channels, samples[0].length, rate);
  samples.forEach((s, ch) => buffer.getChannelData(ch).set(s));
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  source.loop = loop;
  source.connect(ctx.destination);
  source.start();
  ++effectsStarted;
  const mine = { source, loop, until: now() + buffer.duration * 1000 };
  source.onended = () => {
    if (effect === mine) effect = null;
  };
  effect = mine;
  return true;
}

export function effectPlaying() {
  if (!effect) return false;
  // A context the browser still holds back plays nothing yet: the sound's length stands in.
  if (!effect.loop && audio.state !== 'running' && now() > effect.until) effect = null;
  return effect !== null;
}

// For the page's tests: effects handed to the output and its state; how often the piece was
// started and whether it sounds; a piece's end as read; the sounding piece ended now.
export const effectsInfo = () => [effectsStarted, audio ? audio.state : 'none'];
export const musicInfo = () => [music.starts, music.source !== null];
export const pieceEndOf = (name) => (music.ends.has(name) ? music.ends.get(name) : null);
export function endPiece() {
  if (music.source) music.source.stop();
}
