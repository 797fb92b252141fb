// Which of the file system's calls change drive C: (each one is written back to storage).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { changesDrive, onDrive } from '../../../platform/backends/web/page/storage.js';

test('a change on the drive, and only there, is a change', () => {
  const file = (path, flags) => ({ path, flags });
  const cases = [
    ['close', [file('/drive_c/YACHT/TOPTEN.DAT', 1)], true], // written
    ['close', [file('/drive_c/YACHT/TOPTEN.DAT', 2)], true], // read and written
    ['close', [file('/drive_c/YACHT/TOPTEN.DAT', 0)], false], // only read
    ['close', [file('/drive_c/x', 0x241)], true], // written, created, truncated
    ['close', [file('/game/DM.INI', 1)], false],
    ['close', [file('/drive_cx/a', 1)], false],
    ['close', [null], false],
    ['close', [], false],
    ['rename', ['/drive_c/a.tmp', '/drive_c/a'], true],
    ['rename', ['/game/a', '/drive_c/a'], true],
    ['rename', ['/game/a', '/game/b'], false],
    ['unlink', ['/drive_c/a'], true],
    ['rmdir', ['/drive_c'], true],
    ['mkdir', ['/drive_c/YACHT', 0o777], true],
    ['mkdir', ['/drive_c2', 0o777], false],
    ['mkdir', ['/drive', 0o777], false],
  ];
  for (const [name, args, changes] of cases) assert.equal(changesDrive(name, args), changes, `${name} ${JSON.stringify(args)}`);
  assert.equal(onDrive(42), false);
});
