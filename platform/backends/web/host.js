// The page's side of the web backend: the elements the player sees and the raw input it gives.
// Everything that decides (what a click does, which items are checked or greyed, a box's
// buttons, a dialog's controls and limits) comes from the platform's code in the WebAssembly.
'use strict';

var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  const $ = (id) => document.getElementById(id);
  const EVENT = { none: 0, down: 1, move: 2, char: 3, command: 4, close: 5, wake: 6 };

  // ---- reporting: a fault must be seen, never a page that silently stops ----------------------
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

  // ---- input queue --------------------------------------------------------------------------
  const queue = [];
  let wakeUp = null;
  let waiting = false;
  function push(kind, a = 0, b = 0, c = 0) {
    queue.push([kind, a, b, c]);
    if (wakeUp) {
      const w = wakeUp;
      wakeUp = null;
      w();
    }
  }

  // ---- the board ----------------------------------------------------------------------------
  let canvas = null;
  let context = null;
  let scale = 1;
  let modal = null; // the open box or dialog
  let openMenu = null;

  function fitCanvas() {
    if (!canvas) return;
    // Whole device pixels per board pixel, so that every pixel stays a sharp square.
    const ratio = window.devicePixelRatio || 1;
    scale = Math.max(1, Math.round(ratio));
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
    $('frame').style.width = canvas.style.width;
  }

  function boardPoint(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * canvas.width) / r.width);
    const y = Math.floor(((e.clientY - r.top) * canvas.height) / r.height);
    return [x, y];
  }

  function latin1Code(e) {
    if (e.ctrlKey || e.metaKey || e.altKey) return -1;
    switch (e.key) {
      case 'Enter': return 13;
      case 'Backspace': return 8;
      case 'Escape': return 27;
      case 'Tab': return 9;
    }
    if (e.key.length !== 1) return -1;
    const code = e.key.charCodeAt(0);
    return code <= 0xff ? code : -1;
  }

  // ---- menus --------------------------------------------------------------------------------
  let menuModel = [];

  function mnemonicOf(text) {
    const i = text.indexOf('&');
    return i >= 0 && i + 1 < text.length ? text[i + 1].toLowerCase() : '';
  }

  // '&' marks the mnemonic letter ("&&" is an ampersand); a tab separates the shortcut's text.
  function labelInto(element, text) {
    element.textContent = '';
    const [label, shortcut] = text.split('\t');
    for (let i = 0; i < label.length; ++i) {
      if (label[i] === '&' && i + 1 < label.length) {
        ++i;
        if (label[i] !== '&') {
          const u = document.createElement('u');
          u.textContent = label[i];
          element.appendChild(u);
          continue;
        }
      }
      element.appendChild(document.createTextNode(label[i]));
    }
    if (shortcut) {
      const s = document.createElement('span');
      s.className = 'shortcut';
      s.textContent = shortcut;
      element.appendChild(s);
    }
  }

  function closeMenu() {
    if (!openMenu) return;
    openMenu.bar.classList.remove('open');
    openMenu.list.remove();
    openMenu = null;
  }

  function choose(item) {
    closeMenu();
    if (!item.grayed) push(EVENT.command, item.id);
  }

  function openPopup(index, withKeys) {
    closeMenu();
    const item = menuModel[index];
    const bar = $('menubar').children[index];
    if (!item.items) return;
    const list = document.createElement('div');
    list.className = 'popup';
    list.setAttribute('role', 'menu');
    item.items.forEach((sub, i) => {
      const row = document.createElement('div');
      row.className = 'item' + (sub.grayed ? ' grayed' : '') + (sub.checked ? ' checked' : '');
      row.setAttribute('role', sub.checked ? 'menuitemcheckbox' : 'menuitem');
      if (sub.checked) row.setAttribute('aria-checked', 'true');
      if (sub.grayed) row.setAttribute('aria-disabled', 'true');
      labelInto(row, sub.text);
      row.dataset.id = sub.id;
      row.addEventListener('mousedown', (e) => e.preventDefault());
      row.addEventListener('click', () => choose(sub));
      row.addEventListener('mouseenter', () => select(i));
      list.appendChild(row);
    });
    const r = bar.getBoundingClientRect();
    const f = $('frame').getBoundingClientRect();
    list.style.left = r.left - f.left + 'px';
    list.style.top = r.bottom - f.top + 'px';
    $('frame').appendChild(list);
    bar.classList.add('open');
    openMenu = { index, bar, list, selected: -1 };
    function select(i) {
      if (!openMenu) return;
      openMenu.selected = i;
      [...list.children].forEach((c, j) => c.classList.toggle('selected', j === i));
    }
    openMenu.select = select;
    if (withKeys) select(0);
  }

  function menuKey(e) {
    if (!openMenu) return false;
    const items = menuModel[openMenu.index].items;
    const n = menuModel.length;
    switch (e.key) {
      case 'Escape': closeMenu(); return true;
      case 'ArrowDown': openMenu.select((openMenu.selected + 1) % items.length); return true;
      case 'ArrowUp': openMenu.select((openMenu.selected + items.length - 1) % items.length); return true;
      case 'ArrowRight': stepBar(openMenu.index, 1, n); return true;
      case 'ArrowLeft': stepBar(openMenu.index, n - 1, n); return true;
      case 'Enter':
        if (openMenu.selected >= 0) choose(items[openMenu.selected]);
        return true;
    }
    const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
    const hit = letter && items.find((s) => mnemonicOf(s.text) === letter);
    if (hit) choose(hit);
    return true;
  }

  function stepBar(from, step, n) {
    for (let k = 1; k <= n; ++k) {
      const i = (from + step * k) % n;
      if (menuModel[i].items) return openPopup(i, true);
    }
  }

  function buildMenuBar() {
    const bar = $('menubar');
    bar.textContent = '';
    menuModel.forEach((item, index) => {
      const b = document.createElement('span');
      b.className = 'bar-item' + (item.grayed ? ' grayed' : '');
      b.setAttribute('role', 'menuitem');
      labelInto(b, item.text);
      b.dataset.id = item.id;
      b.addEventListener('mousedown', (e) => {
        e.preventDefault();
        if (modal) return;
        if (!item.items) return choose(item);
        if (openMenu && openMenu.index === index) closeMenu();
        else openPopup(index, false);
      });
      b.addEventListener('mouseenter', () => {
        if (openMenu && openMenu.index !== index && item.items) openPopup(index, false);
      });
      bar.appendChild(b);
    });
  }

  // ---- message boxes ------------------------------------------------------------------------
  const IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
  let boxAnswer = 0;

  function overlay() {
    const o = document.createElement('div');
    o.className = 'overlay';
    // The board's own frame is under a modal box: nothing outside the box takes a click.
    o.addEventListener('mousedown', (e) => {
      if (e.target === o) e.preventDefault();
    });
    document.body.appendChild(o);
    return o;
  }

  function windowShell(o, caption, closable, onClose) {
    const w = document.createElement('div');
    w.className = 'window';
    w.setAttribute('role', 'dialog');
    w.setAttribute('aria-modal', 'true');
    const title = document.createElement('div');
    title.className = 'caption';
    const t = document.createElement('span');
    t.textContent = caption;
    title.appendChild(t);
    if (closable) {
      const x = document.createElement('button');
      x.className = 'close';
      x.tabIndex = -1;
      x.textContent = '\u00d7';
      x.setAttribute('aria-label', 'Close');
      x.addEventListener('click', onClose);
      title.appendChild(x);
    }
    w.appendChild(title);
    o.appendChild(w);
    return w;
  }

  // Tab and Shift+Tab stay among the open window's own controls.
  function trapTab(e, root) {
    if (e.key !== 'Tab') return false;
    const stops = [...root.querySelectorAll('button:not(.close), input')].filter(
      (c) => !c.disabled && c.tabIndex >= 0);
    if (stops.length === 0) return true;
    // Radio buttons of one group take a single stop: the checked one (or the first).
    const filtered = stops.filter((c) => c.type !== 'radio' || c.checked ||
      !stops.some((d) => d.type === 'radio' && d.name === c.name && d.checked) &&
      stops.find((d) => d.type === 'radio' && d.name === c.name) === c);
    let i = filtered.indexOf(document.activeElement);
    i = e.shiftKey ? (i <= 0 ? filtered.length - 1 : i - 1) : (i + 1) % filtered.length;
    filtered[i].focus();
    if (filtered[i].type === 'text') filtered[i].select();
    return true;
  }

  function showBox(m) {
    closeMenu();
    boxAnswer = 0;
    const o = overlay();
    const kind = m.type & 0x0f;
    const buttons = kind === 4 ? [['&Yes', IDYES], ['&No', IDNO]]
      : kind === 1 ? [['OK', IDOK], ['Cancel', IDCANCEL]] : [['OK', IDOK]];
    const escape = kind === 4 ? IDNO : kind === 1 ? IDCANCEL : IDOK;
    const answer = (id) => {
      if (boxAnswer) return;
      boxAnswer = id;
      o.remove();
      modal = null;
      push(EVENT.wake);
    };
    const w = windowShell(o, m.caption, true, () => answer(escape));
    w.classList.add('box');
    const body = document.createElement('div');
    body.className = 'body';
    const icon = { 0x10: 'stop', 0x20: 'question', 0x30: 'exclamation', 0x40: 'information' }[m.type & 0xf0];
    if (icon) {
      const i = document.createElement('div');
      i.className = 'icon ' + icon;
      i.textContent = { stop: '\u2716', question: '?', exclamation: '!', information: 'i' }[icon];
      body.appendChild(i);
    }
    const text = document.createElement('div');
    text.className = 'text';
    text.textContent = m.text;
    body.appendChild(text);
    w.appendChild(body);
    const row = document.createElement('div');
    row.className = 'buttons';
    const made = buttons.map(([label, id]) => {
      const b = document.createElement('button');
      labelInto(b, label);
      b.dataset.answer = id;
      b.addEventListener('click', () => answer(id));
      row.appendChild(b);
      return b;
    });
    w.appendChild(row);
    modal = {
      root: w,
      key(e) {
        if (trapTab(e, w)) return true;
        if (e.key === 'Escape') {
          answer(escape);
          return true;
        }
        if (e.key === 'Enter') {
          const focused = made.includes(document.activeElement) ? document.activeElement : made[0];
          answer(Number(focused.dataset.answer));
          return true;
        }
        const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
        const hit = letter ? buttons.findIndex(([label]) => mnemonicOf(label) === letter) : -1;
        if (hit >= 0) {
          answer(buttons[hit][1]);
          return true;
        }
        return false;
      },
    };
    made[0].focus();
  }

  // ---- dialogs from the templates -----------------------------------------------------------
  const WS_DISABLED = 0x08000000, WS_TABSTOP = 0x00010000, WS_BORDER = 0x00800000,
    WS_SYSMENU = 0x00080000;
  let dialog = null;

  // The base units of a dialog's font: the average width of the 52 letters and the line height.
  function baseUnits(font) {
    const c = document.createElement('canvas').getContext('2d');
    c.font = font;
    const m = c.measureText('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
    const height = Math.round(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
    return { x: m.width / 52, y: height };
  }

  function showDialog(d) {
    closeMenu();
    const o = overlay();
    const end = (result) => {
      if (dialog.result >= 0) return;
      for (const [id, c] of dialog.controls) {
        if (c.type === 'radio') dialog.checked.set(id, c.checked);
        if (c.type === 'text') dialog.texts.set(id, c.value);
      }
      dialog.result = result;
      o.remove();
      modal = null;
      push(EVENT.wake);
    };
    dialog = { result: -1, controls: new Map(), checked: new Map(), texts: new Map() };
    const w = windowShell(o, d.caption, (d.style & WS_SYSMENU) !== 0, () => end(IDCANCEL));
    w.classList.add('dialog');
    // A template that names no font was laid out for the classic bold system font.
    const font = d.font && d.points > 0
      ? `${d.points}pt "${d.font}", "Liberation Sans", Arial, sans-serif`
      : 'bold 10pt "Liberation Sans", Arial, sans-serif';
    const u = baseUnits(font);
    const px = (v, base, per) => Math.round((v * base) / per) + 'px';
    const client = document.createElement('div');
    client.className = 'client';
    client.style.font = font;
    client.style.width = px(d.w, u.x, 4);
    client.style.height = px(d.h, u.y, 8);
    w.appendChild(client);
    let first = null;
    let defaultButton = null;
    const mnemonics = [];
    const group = 'g' + Math.random().toString(36).slice(2);
    for (const item of d.items) {
      let c;
      let focusable;
      if (item.kind === 'radio') {
        c = document.createElement('label');
        c.className = 'radio';
        const input = document.createElement('input');
        input.type = 'radio';
        input.name = group;
        input.checked = item.checked;
        input.disabled = (item.style & WS_DISABLED) !== 0;
        const text = document.createElement('span');
        labelInto(text, item.text);
        c.append(input, text);
        if (input.disabled) c.classList.add('disabled');
        dialog.controls.set(item.id, input);
        focusable = input;
      } else if (item.kind === 'edit') {
        c = document.createElement('input');
        c.type = 'text';
        c.className = 'edit' + ((item.style & WS_BORDER) ? ' border' : '');
        if (item.limit > 0) c.maxLength = item.limit;
        c.value = item.value;
        c.spellcheck = false;
        c.autocomplete = 'off';
        // Names are single Latin-1 bytes.
        c.addEventListener('beforeinput', (e) => {
          if (e.data && [...e.data].some((ch) => ch.charCodeAt(0) > 0xff)) e.preventDefault();
        });
        dialog.controls.set(item.id, c);
        focusable = c;
      } else if (item.kind === 'static') {
        c = document.createElement('div');
        c.className = 'static';
        c.style.textAlign = ['left', 'center', 'right', 'left'][item.style & 3];
        c.textContent = item.text;
      } else {
        c = document.createElement('button');
        c.className = 'push' + (item.kind === 'default' ? ' default' : '');
        labelInto(c, item.text);
        const id = item.id;
        c.addEventListener('click', () => {
          if (id === IDOK || id === IDCANCEL) end(id);
        });
        if (item.kind === 'default') defaultButton = c;
        focusable = c;
      }
      if (focusable) focusable.dataset.id = item.id;
      c.style.left = px(item.x, u.x, 4);
      c.style.top = px(item.y, u.y, 8);
      c.style.width = px(item.w, u.x, 4);
      c.style.height = px(item.h, u.y, 8);
      if (focusable) {
        focusable.tabIndex = (item.style & WS_TABSTOP) ? 0 : -1;
        if (item.style & WS_DISABLED) focusable.disabled = true;
        if (!first && (item.style & WS_TABSTOP) && !focusable.disabled) first = focusable;
        const m = mnemonicOf(item.text || '');
        if (m) mnemonics.push([m, focusable]);
      }
      client.appendChild(c);
    }
    modal = {
      root: w,
      key(e) {
        if (trapTab(e, w)) return true;
        if (e.key === 'Escape') {
          end(IDCANCEL);
          return true;
        }
        if (e.key === 'Enter') {
          // The focused push button answers Enter; anywhere else OK is the default command.
          const f = document.activeElement;
          if (f && f.tagName === 'BUTTON' && client.contains(f)) f.click();
          else end(IDOK);
          return true;
        }
        const inEdit = document.activeElement && document.activeElement.type === 'text';
        const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
        if (letter && (e.altKey || !inEdit)) {
          const hit = mnemonics.find(([m, c]) => m === letter && !c.disabled);
          if (hit) {
            hit[1].focus();
            hit[1].click();
            return true;
          }
        }
        return false;
      },
    };
    if (first) {
      first.focus();
      if (first.type === 'text') first.select();
    } else if (defaultButton) {
      defaultButton.focus();
    }
  }

  function encodeLatin1(text, heap, at, size) {
    const n = Math.min(text.length, size);
    for (let i = 0; i < n; ++i) heap[at + i] = text.charCodeAt(i) & 0xff;
    return n;
  }

  // ---- pointers -----------------------------------------------------------------------------
  const cursors = new Map();
  function cursorCss(key, kind, heap, and, xor, w, h, hx, hy) {
    if (kind === 0) return key;
    if (cursors.has(key)) return cursors.get(key);
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    const img = g.createImageData(w, h);
    const stride = (w + 7) >> 3;
    for (let y = 0; y < h; ++y)
      for (let x = 0; x < w; ++x) {
        const i = y * stride + (x >> 3), bit = 0x80 >> (x & 7);
        const a = heap[and + i] & bit, v = heap[xor + i] & bit;
        const o = (y * w + x) * 4;
        // AND 0: black or white; AND 1 XOR 0: the screen shows through. An inverted screen
        // (AND 1 XOR 1) cannot be shown by a page's pointer: left transparent, as the desktop does.
        const value = v ? 255 : 0;
        img.data[o] = img.data[o + 1] = img.data[o + 2] = value;
        img.data[o + 3] = a ? 0 : 255;
      }
    g.putImageData(img, 0, 0);
    const css = `url(${c.toDataURL()}) ${hx} ${hy}, default`;
    cursors.set(key, css);
    return css;
  }

  // ---- sound --------------------------------------------------------------------------------
  let audio = null;
  let effect = null; // { source, until, loop, cancelled }
  function audioContext() {
    if (!audio) {
      const C = window.AudioContext || window.webkitAudioContext;
      if (!C) return null;
      audio = new C();
    }
    return audio;
  }
  // The browser holds audio back until the player's first click or key: the context is woken
  // inside that very event, before the game hears of it, so the effect it causes is heard.
  function unlockAudio() {
    const a = audioContext();
    if (a && a.state === 'suspended') a.resume();
  }

  // A PCM WAV made of the game's own bytes, turned into samples without waiting for a decoder.
  function wavBuffer(ctx, bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const tag = (at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
    if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
    let fmt = null, data = null;
    for (let at = 12; at + 8 <= bytes.length;) {
      const size = view.getUint32(at + 4, true);
      const body = at + 8;
      if (tag(at) === 'fmt ' && size >= 16) {
        fmt = { format: view.getUint16(body, true), channels: view.getUint16(body + 2, true),
          rate: view.getUint32(body + 4, true), bits: view.getUint16(body + 14, true) };
      } else if (tag(at) === 'data') {
        data = [body, Math.min(size, bytes.length - body)];
      }
      at = body + size + (size & 1);
    }
    if (!fmt || !data || fmt.format !== 1 || fmt.channels < 1 || (fmt.bits !== 8 && fmt.bits !== 16)) return null;
    const step = (fmt.bits / 8) * fmt.channels;
    const frames = Math.floor(data[1] / step);
    if (frames === 0) return null;
    const buffer = ctx.createBuffer(fmt.channels, frames, fmt.rate);
    for (let ch = 0; ch < fmt.channels; ++ch) {
      const out = buffer.getChannelData(ch);
      for (let i = 0; i < frames; ++i) {
        const at = data[0] + i * step + ch * (fmt.bits / 8);
        out[i] = fmt.bits === 8 ? (bytes[at] - 128) / 128 : view.getInt16(at, true) / 32768;
      }
    }
    return buffer;
  }

  function stopEffect() {
    if (!effect) return;
    try { effect.source.stop(); } catch (e) { /* it had ended */ }
    effect = null;
  }

  function playEffect(bytes, loop) {
    const ctx = audioContext();
    if (!ctx) return false;
    stopEffect();
    const buffer = wavBuffer(ctx, bytes);
    if (!buffer) return false;
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(ctx.destination);
    source.start();
    const mine = { source, loop, until: performance.now() + buffer.duration * 1000 };
    source.onended = () => {
      if (effect === mine) effect = null;
    };
    effect = mine;
    return true;
  }

  function effectPlaying() {
    if (!effect) return false;
    // A context the browser still holds back plays nothing yet: the sound's length stands in.
    if (!effect.loop && audio.state !== 'running' && performance.now() > effect.until) effect = null;
    return effect !== null;
  }

  // ---- keys: the open menu, box or dialog first, then the board -----------------------------
  document.addEventListener('keydown', (e) => {
    unlockAudio();
    if (modal) {
      if (modal.key(e)) e.preventDefault();
      return;
    }
    if (menuKey(e)) {
      e.preventDefault();
      return;
    }
    if (e.altKey && e.key.length === 1) {
      const i = menuModel.findIndex((m) => mnemonicOf(m.text) === e.key.toLowerCase());
      if (i >= 0) {
        e.preventDefault();
        if (menuModel[i].items) openPopup(i, true);
        else choose(menuModel[i]);
        return;
      }
    }
    const code = latin1Code(e);
    if (code < 0 || !canvas) return;
    e.preventDefault();
    push(EVENT.char, code);
  });
  document.addEventListener('mousedown', (e) => {
    unlockAudio();
    if (openMenu && !openMenu.list.contains(e.target) && !$('menubar').contains(e.target)) closeMenu();
  });

  // ---- what the WebAssembly side calls ------------------------------------------------------
  Module.host = {
    seed() {
      const s = new URLSearchParams(location.search).get('seed');
      return s !== null && /^\d+$/.test(s) ? Number(s) : -1;
    },
    showWindow(title, width, height) {
      document.title = title;
      $('title').textContent = title;
      canvas = $('board');
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext('2d', { alpha: false });
      fitCanvas();
      window.addEventListener('resize', fitCanvas);
      matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', fitCanvas);
      canvas.addEventListener('mousedown', (e) => {
        if (e.button !== 0) return;
        closeMenu();
        const [x, y] = boardPoint(e);
        push(EVENT.down, x, y);
      });
      canvas.addEventListener('mousemove', (e) => {
        const [x, y] = boardPoint(e);
        push(EVENT.move, x, y, e.buttons & 1);
      });
      $('frame').hidden = false;
    },
    setTitle(title) {
      document.title = title;
      $('title').textContent = title;
    },
    setMenu(model) {
      menuModel = model;
      const was = openMenu ? openMenu.index : -1;
      buildMenuBar();
      if (was >= 0) openPopup(was, false);
    },
    present(heap, base, width, left, top, right, bottom) {
      const w = right - left, h = bottom - top;
      const img = context.createImageData(w, h);
      const out = img.data;
      let o = 0;
      for (let y = top; y < bottom; ++y) {
        let i = base + y * width + left;
        for (let x = 0; x < w; ++x, ++i, o += 4) {
          const p = heap[i];
          out[o] = (p >>> 16) & 0xff;
          out[o + 1] = (p >>> 8) & 0xff;
          out[o + 2] = p & 0xff;
          out[o + 3] = 255;
        }
      }
      context.putImageData(img, left, top);
      ++Module.host.presents;
    },
    presents: 0,
    nextEvent(at, heap) {
      const e = queue.shift();
      if (!e) return EVENT.none;
      heap[at] = e[0];
      heap[at + 1] = e[1];
      heap[at + 2] = e[2];
      heap[at + 3] = e[3];
      return e[0];
    },
    waitForEvent() {
      if (queue.length) return Promise.resolve();
      waiting = true;
      return new Promise((resolve) => {
        wakeUp = () => {
          waiting = false;
          resolve();
        };
      });
    },
    showBox,
    boxAnswer: () => boxAnswer,
    showDialog,
    dialogResult: () => (dialog ? dialog.result : -1),
    dialogChecked: (id) => (dialog && dialog.checked.get(id) ? 1 : 0),
    dialogText: (id, heap, at, size) => encodeLatin1((dialog && dialog.texts.get(id)) || '', heap, at, size),
    setCursor(key, kind, heap, and, xor, w, h, hx, hy) {
      if (canvas) canvas.style.cursor = cursorCss(key, kind, heap, and, xor, w, h, hx, hy);
    },
    playEffect,
    stopEffect,
    effectPlaying,
    showHelp(path, command, data) {
      return false;
    },
    gameEnded(code) {
      $('frame').hidden = true;
      $('ended').hidden = false;
    },
  };

  // What a test (or a curious player) can ask the page.
  window.dicemere = {
    // The game waits for input and nothing is queued: every effect of the last input is shown.
    idle: () => waiting && queue.length === 0,
    modal: () => (modal ? modal.root.querySelector('.caption span').textContent : null),
    boxText: () => (modal && modal.root.classList.contains('box') ? modal.root.querySelector('.text').textContent : null),
    presents: () => Module.host.presents,
    // Where a command is in the bar: [its bar item, whether it is inside that item's popup].
    menuOf(id) {
      for (let i = 0; i < menuModel.length; ++i) {
        if (!menuModel[i].items && menuModel[i].id === id) return [i, false];
        if (menuModel[i].items && menuModel[i].items.some((s) => s.id === id)) return [i, true];
      }
      return null;
    },
  };
})();
