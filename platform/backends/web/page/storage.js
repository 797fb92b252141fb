// Drive C: in the browser's storage. The folder lives in the page's file system; IndexedDB
// keeps a copy, read in before the game starts and written back after every change the game
// makes there, in one transaction, so a save is whole or not there at all. The database keeps
// the name, version and layout Emscripten's IDBFS gave it (a list kept by an earlier page is
// read as it was). Without storage (a private window, storage refused, full or cleared) the
// drive lives for the visit and the game plays on, as with an unwritable folder on the desktop;
// the page says so once.
/* global FS, addRunDependency, removeRunDependency */

export const DRIVE = '/drive_c';
const DB_NAME = DRIVE;
const DB_VERSION = 21;
const STORE = 'FILE_DATA';
// Two tabs of the page save one after the other, never into each other's transaction.
const LOCK = 'dicemere drive C:';
const S_IFMT = 0o170000, S_IFDIR = 0o040000, S_IFREG = 0o100000;
// A storage that does not answer the first read in this time (a full one may never answer)
// does not keep the board from showing: the drive is then the visit's.
const READ_PATIENCE_MS = 5000;

// Whether a path of the page's file system is on the drive.
export function onDrive(p) {
  return typeof p === 'string' && (p === DRIVE || p.startsWith(DRIVE + '/'));
}

// Whether a call of the file system's (its name, its arguments) changes the drive: a file
// opened for writing closed there, or a name renamed, removed or made there.
export function changesDrive(name, args) {
  return name === 'close'
    ? !!args[0] && (args[0].flags & 3) !== 0 && onDrive(args[0].path)
    : args.some(onDrive);
}

// A stored entry as the page can put it on the drive ({ path, dir, mode, mtime, contents }),
// or why it cannot (a string): only a file or folder of drive C:'s own, with a real time.
export function usableEntry(key, value) {
  if (typeof key !== 'string') return 'its key is not a path';
  if (!onDrive(key) || key === DRIVE || key.slice(DRIVE.length + 1).split('/').some((s) => s === '' || s === '.' || s === '..'))
    return 'it is not on drive C:';
  if (!value || typeof value !== 'object') return 'it holds nothing';
  const t = value.timestamp;
  if (!(t instanceof Date) || !Number.isFinite(t.getTime())) return 'its time is not a date';
  if (!Number.isInteger(value.mode)) return 'it has no mode';
  const kind = value.mode & S_IFMT;
  if (kind === S_IFDIR) return { path: key, dir: true, mode: value.mode, mtime: t.getTime() };
  if (kind !== S_IFREG) return 'it is neither a file nor a folder';
  if (!(value.contents instanceof Uint8Array)) return 'its contents are not bytes';
  return { path: key, dir: false, mode: value.mode, mtime: t.getTime(), contents: value.contents };
}

// What tells two versions of an entry apart: a file written twice within a millisecond keeps
// its time, so its bytes count too.
export function signature(e) {
  let h = 0x811c9dc5;
  if (e.contents) for (const b of e.contents) h = Math.imul(h ^ b, 0x01000193) >>> 0;
  return `${e.mode}:${e.mtime}:${e.contents ? e.contents.length : -1}:${h}`;
}

let stored = false; // the drive was read from storage, so it may be written back
const remote = new Map(); // path -> signature of what storage holds, as far as the page knows
let syncing = false, syncAgain = false, syncTimer = null;
let say = () => {};
let saidCannotKeep = false;

function detail(err) {
  return err && (err.message || err.name || String(err));
}

function storageSays(what, err) {
  console.info(`Drive C: ${what} (${detail(err)}); the top ten is kept for this visit only.`);
}

function indexedDbThere() {
  try {
    return typeof indexedDB !== 'undefined' && !!indexedDB;
  } catch {
    return false; // some browsers refuse even the look
  }
}

// The database, opened afresh for each read and save (a connection kept open dies when the
// site's data is cleared); created says it was made now, so that storage holds nothing yet.
function openDb() {
  return new Promise((resolve, reject) => {
    let created = false;
    let failure = null;
    let req;
    try {
      req = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      return reject(e);
    }
    req.onupgradeneeded = (e) => {
      created = e.oldVersion === 0;
      const db = req.result;
      try {
        const store = db.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE) : db.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      } catch (err) {
        // No room even for the empty database: the open fails, and says why.
        failure = err;
        req.transaction.abort();
      }
    };
    req.onsuccess = () => resolve({ db: req.result, created });
    req.onerror = () => reject(failure || req.error || new Error('the storage cannot be opened'));
    req.onblocked = () => reject(new Error('another page holds the storage'));
  });
}

// A transaction's end: its completion, or the error that called it off.
function ended(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error || new DOMException('The transaction was called off', 'AbortError'));
  });
}

async function readStored() {
  const { db } = await openDb();
  try {
    const tx = db.transaction([STORE], 'readonly');
    const done = ended(tx);
    const entries = [];
    const cursor = tx.objectStore(STORE).openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) return;
      entries.push([c.key, c.value]);
      c.continue();
    };
    await done;
    return entries;
  } finally {
    db.close();
  }
}

// The stored entries onto the drive: what the page can use, folders first; the others are
// skipped, named once on the console, and never touched in storage.
function putOnDrive(entries) {
  const usable = [], skipped = [];
  for (const [key, value] of entries) {
    const e = usableEntry(key, value);
    if (typeof e === 'string') skipped.push(`${String(key)}: ${e}`);
    else usable.push(e);
  }
  usable.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  for (const e of usable) {
    try {
      if (e.dir) FS.mkdirTree(e.path, e.mode & 0o777);
      else FS.writeFile(e.path, e.contents);
      FS.utime(e.path, e.mtime, e.mtime);
      remote.set(e.path, signature(e));
    } catch (err) {
      skipped.push(`${e.path}: ${detail(err)}`);
    }
  }
  if (skipped.length)
    console.info(`Drive C: ${skipped.length} stored entr${skipped.length === 1 ? 'y' : 'ies'} skipped (${skipped.join('; ')}).`);
}

// The drive as the page's file system has it now.
function localEntries() {
  const out = new Map();
  const walk = (dir) => {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const st = FS.stat(path);
      const mtime = st.mtime.getTime();
      if (FS.isDir(st.mode)) {
        out.set(path, { path, dir: true, mode: st.mode, mtime });
        walk(path);
      } else if (FS.isFile(st.mode)) {
        out.set(path, { path, dir: false, mode: st.mode, mtime, contents: FS.readFile(path) });
      }
    }
  };
  walk(DRIVE);
  return out;
}

async function writeStored() {
  const { db, created } = await openDb();
  try {
    // Made now: the site's data was cleared during the visit, and everything goes in again.
    if (created) remote.clear();
    const local = localEntries();
    const tx = db.transaction([STORE], 'readwrite');
    const done = ended(tx);
    const written = new Map();
    const gone = [...remote.keys()].filter((p) => !local.has(p)).sort().reverse();
    try {
      const store = tx.objectStore(STORE);
      for (const path of [...local.keys()].sort()) {
        const e = local.get(path);
        const sig = signature(e);
        if (remote.get(path) === sig) continue;
        const value = { timestamp: new Date(e.mtime), mode: e.mode };
        if (!e.dir) value.contents = e.contents;
        store.put(value, path);
        written.set(path, sig);
      }
      for (const path of gone) store.delete(path);
    } catch (err) {
      try {
        tx.abort();
      } catch {
        // already ended
      }
      done.catch(() => {});
      throw err;
    }
    await done;
    for (const [p, sig] of written) remote.set(p, sig);
    for (const p of gone) remote.delete(p);
  } finally {
    db.close();
  }
}

function cannotKeep(what, err) {
  storageSays(what, err);
  if (saidCannotKeep) return;
  saidCannotKeep = true;
  say(`The top ten cannot be kept in this browser's storage (${detail(err)}): it is kept for this visit only.`);
}

function saveDrive() {
  syncTimer = null;
  if (!stored) return;
  if (syncing) {
    syncAgain = true;
    return;
  }
  syncing = true;
  // Once more on a fresh connection when the first attempt fails for another reason than a
  // full storage (the connection closed under it as the site's data was cleared).
  const attempt = () => writeStored().catch((err) =>
    err && err.name === 'QuotaExceededError' ? Promise.reject(err) : writeStored());
  const run = () => attempt().then(() => null, (err) => err || new Error('the save failed'));
  let locked;
  try {
    locked = navigator.locks ? navigator.locks.request(LOCK, run) : run();
  } catch (e) {
    locked = Promise.resolve(e);
  }
  locked.then((err) => {
    syncing = false;
    if (err) cannotKeep('cannot be saved', err);
    if (syncAgain) {
      syncAgain = false;
      saveDrive();
    }
  });
}

function driveChanged() {
  if (stored && !syncTimer) syncTimer = setTimeout(saveDrive, 0);
}

// A tab's save of the game's list is the game's own read, change and write of the file, done
// while the page holds the drive's Web Lock: lockDrive() takes it and brings the drive's files
// up to date with what another tab has saved since (a file this tab has not changed since its
// last read or save only), so the game enters its totals into the list as it is now;
// unlockDrive() keeps what the game wrote, then lets the lock go. Without storage both pass.
let release = null;

async function refreshFromStorage() {
  const local = localEntries();
  for (const [key, value] of await readStored()) {
    const e = usableEntry(key, value);
    if (typeof e === 'string' || e.dir) continue;
    const sig = signature(e);
    const known = remote.get(e.path);
    if (sig === known) continue;
    const mine = local.get(e.path);
    if (mine && signature(mine) !== known) continue; // changed here too: this tab's stays
    FS.writeFile(e.path, e.contents);
    FS.utime(e.path, e.mtime, e.mtime);
    remote.set(e.path, sig);
  }
}

export function lockDrive() {
  if (!stored) return Promise.resolve();
  const held = new Promise((resolve) => {
    const hold = () => new Promise((letGo) => {
      release = letGo;
      resolve();
    });
    if (navigator.locks) navigator.locks.request(LOCK, hold).catch(() => resolve());
    else resolve();
  });
  return held.then(refreshFromStorage).catch((err) => storageSays('cannot be read again', err));
}

export function unlockDrive() {
  const letGo = release || (() => {});
  release = null;
  if (!stored) return letGo();
  const attempt = () => writeStored().catch((err) =>
    err && err.name === 'QuotaExceededError' ? Promise.reject(err) : writeStored());
  attempt().catch((err) => cannotKeep('cannot be saved', err)).finally(letGo);
}

// Before the game runs (the program's preRun): the drive's folder, read in from storage when
// there is some, and watched for changes. A read that fails leaves storage as it is for the
// whole visit: nothing it could not read is ever written over.
function mountDrive() {
  FS.mkdir(DRIVE);
  for (const name of ['close', 'rename', 'unlink', 'rmdir', 'mkdir']) {
    const original = FS[name];
    FS[name] = function (...args) {
      const result = original.apply(this, args);
      if (changesDrive(name, args)) driveChanged();
      return result;
    };
  }
  if (!indexedDbThere()) return cannotKeep('has no storage', new Error('IndexedDB is not available'));
  addRunDependency('drive-c');
  let settled = false;
  const finish = (err) => {
    if (settled) return;
    settled = true;
    if (err) cannotKeep('cannot be read', err);
    else stored = true;
    removeRunDependency('drive-c');
  };
  const patience = setTimeout(() => finish(new Error('the storage did not answer')), READ_PATIENCE_MS);
  readStored().then((entries) => {
    clearTimeout(patience);
    if (settled) return;
    putOnDrive(entries);
    finish(null);
  }, (err) => {
    clearTimeout(patience);
    finish(err || new Error('the read failed'));
  });
}

// note(text) tells the player something once, in words on the page.
export function keepDriveInStorage(module, note) {
  if (note) say = note;
  module.preRun = (module.preRun || []).concat([mountDrive]);
}
