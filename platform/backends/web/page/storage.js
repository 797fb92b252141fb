// Drive C: in the browser's storage. The folder is IndexedDB's (Emscripten's IDBFS): read in
// before the game starts, written back after every change the game makes there, in one
// transaction, so a save is whole or not there at all. Without storage (a private window,
// storage refused or full) the drive lives for the visit only and the game plays on, as with
// an unwritable folder on the desktop.
/* global FS, IDBFS, addRunDependency, removeRunDependency */

export const DRIVE = '/drive_c';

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

const WATCHED = ['close', 'rename', 'unlink', 'rmdir', 'mkdir'];

let stored = false;
let syncing = false, syncAgain = false, syncTimer = null;

function storageSays(what, err) {
  console.info(`Drive C: ${what} (${err && (err.message || err.name || err)}); the top ten is kept for this visit only.`);
}

function saveDrive() {
  syncTimer = null;
  if (!stored) return;
  if (syncing) {
    syncAgain = true;
    return;
  }
  syncing = true;
  const done = (err) => {
    syncing = false;
    if (err) storageSays('cannot be saved', err);
    if (syncAgain) {
      syncAgain = false;
      saveDrive();
    }
  };
  try {
    FS.syncfs(false, done);
  } catch (e) {
    done(e);
  }
}

function driveChanged() {
  if (stored && !syncTimer) syncTimer = setTimeout(saveDrive, 0);
}

function indexedDbThere() {
  try {
    return typeof indexedDB !== 'undefined' && !!indexedDB;
  } catch {
    return false; // some browsers refuse even the look
  }
}

// Before the game runs (the program's preRun): the drive's folder, mounted on IndexedDB when
// there is one, read in, and watched for changes.
function mountDrive() {
  FS.mkdir(DRIVE);
  // Without IndexedDB the folder stays a plain one (the file system's own would stop the page).
  if (!indexedDbThere()) return storageSays('has no storage', 'IndexedDB is not available');
  try {
    FS.mount(IDBFS, {}, DRIVE);
  } catch (e) {
    return storageSays('has no storage', e);
  }
  for (const name of WATCHED) {
    const original = FS[name];
    FS[name] = function (...args) {
      const result = original.apply(this, args);
      if (changesDrive(name, args)) driveChanged();
      return result;
    };
  }
  addRunDependency('drive-c');
  const loaded = (err) => {
    if (err) storageSays('cannot be read', err);
    else stored = true;
    removeRunDependency('drive-c');
  };
  try {
    FS.syncfs(true, loaded);
  } catch (e) {
    loaded(e);
  }
}

export function keepDriveInStorage(module) {
  module.preRun = (module.preRun || []).concat([mountDrive]);
}
