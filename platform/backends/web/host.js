// The page's side of the web backend: the elements the player sees and the raw input it gives.
// Everything that decides (what a click does, which items are checked or greyed, a box's
// buttons, a dialog's controls and limits) comes from the platform's code in the WebAssembly.
'use strict';

var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  const $ = (id) => document.getElementById(id);
  const EVENT = { none: 0, down: 1, move: 2, char: 3, command: 4, close: 5, wake: 6,
    keyDown: 7, keyUp: 8, dialogClick: 9, dialogEdit: 10, dialogEnter: 11, dialogEscape: 12,
    dialogCloseBox: 13, helpSearch: 14, pieceEnded: 15, dialogArrow: 16 };
  const VK_MENU = 0x12, VK_F10 = 0x79;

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
  // Each event with the time it happened, on the clock the game's tick count runs on.
  let inputAt = 0, idleAt = 0, firstBoardAt = null;
  function push(kind, a = 0, b = 0, c = 0) {
    const now = performance.now();
    if (kind !== EVENT.move && kind !== EVENT.wake && kind !== EVENT.pieceEnded) inputAt = now;
    queue.push([kind, a, b, c, now]);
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
    if (e.ctrlKey || e.metaKey) return -1;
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

  // The bar in the keyboard's hands (the platform opened it): a title highlighted, no popup.
  let barIndex = -1;
  function highlightBar(i) {
    barIndex = i;
    [...$('menubar').children].forEach((b, j) => b.classList.toggle('open', j === i));
  }
  function leaveBar() {
    if (barIndex < 0) return;
    highlightBar(-1);
  }

  function barKey(e) {
    if (barIndex < 0) return false;
    const n = menuModel.length;
    switch (e.key) {
      case 'Escape': leaveBar(); return true;
      case 'ArrowRight': highlightBar((barIndex + 1) % n); return true;
      case 'ArrowLeft': highlightBar((barIndex + n - 1) % n); return true;
      case 'Enter':
      case 'ArrowDown':
      case ' ': {
        const i = barIndex;
        leaveBar();
        if (menuModel[i].items) openPopup(i, true);
        else choose(menuModel[i]);
        return true;
      }
    }
    return e.key !== 'Alt' && e.key !== 'F10' ? (leaveBar(), false) : true;
  }

  function menuKey(e) {
    if (barKey(e)) return true;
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

  // ---- boxes and dialogs: laid out by the platform, in the board's pixels --------------------
  const IDOK = 1;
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

  // The page's font for a platform font: the face the platform measures with (the fonts the
  // game names are metric-compatible with Liberation's), at the platform's pixel size.
  function cssFont(f) {
    const face = /^(arial|ariel|helv|helvetica|ms sans serif|liberation sans)$/i.test(f.face) ? 'Dicemere Sans' : f.face;
    // A positive height is the whole cell, ascent and descent (1.117 em in Liberation Sans).
    const em = f.height < 0 ? -f.height : f.height / 1.117;
    return `${f.weight >= 600 ? 'bold ' : ''}${em.toFixed(2)}px "${face}", "Dicemere Sans", sans-serif`;
  }

  // Where the client area of a window that opens over the board goes: x, y board pixels from
  // the board's corner (centred on the board when null).
  function place(w, x, y) {
    const r = canvas.getBoundingClientRect();
    const k = r.width / canvas.width;
    const client = w.querySelector('.client');
    const dx = client.offsetLeft, dy = client.offsetTop;
    if (x === null) {
      x = (canvas.width - client.offsetWidth) / 2;
      y = (canvas.height - client.offsetHeight) / 2;
    }
    w.style.position = 'absolute';
    w.style.left = Math.max(0, r.left + x * k - dx) + "px";
    w.style.top = Math.max(0, r.top + y * k - dy) + "px";
  }

  function windowShell(o, caption, closable, onClose, width, height, font) {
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
    const client = document.createElement('div');
    client.className = 'client';
    client.style.width = width + 'px';
    client.style.height = height + 'px';
    client.style.font = cssFont(font);
    w.appendChild(client);
    o.appendChild(w);
    return [w, client];
  }

  function at(element, rect) {
    element.style.left = rect[0] + 'px';
    element.style.top = rect[1] + 'px';
    element.style.width = rect[2] + 'px';
    element.style.height = rect[3] + 'px';
  }

  // Tab and Shift+Tab go round the open window's tab stops.
  function trapTab(e, root) {
    if (e.key !== 'Tab') return false;
    const stops = [...root.querySelectorAll('.client button, .client input')].filter(
      (c) => !c.disabled && c.tabIndex >= 0);
    if (stops.length === 0) return true;
    let i = stops.indexOf(document.activeElement);
    i = e.shiftKey ? (i <= 0 ? stops.length - 1 : i - 1) : (i + 1) % stops.length;
    stops[i].focus();
    if (stops[i].type === 'text') stops[i].select();
    return true;
  }

  function showBox(m) {
    closeMenu();
    boxAnswer = 0;
    const o = overlay();
    const answer = (id) => {
      if (boxAnswer) return;
      boxAnswer = id;
      o.remove();
      modal = null;
      push(EVENT.wake);
    };
    const [w, client] = windowShell(o, m.caption, m.closeBox, () => answer(m.escape), m.width, m.height, m.font);
    w.classList.add('box');
    if (m.icon) {
      const kind = { 0x10: 'stop', 0x20: 'question', 0x30: 'exclamation', 0x40: 'information' }[m.icon] || 'information';
      const i = document.createElement('div');
      i.className = 'icon ' + kind;
      i.textContent = { stop: '\u2716', question: '?', exclamation: '!', information: 'i' }[kind];
      at(i, m.iconRect);
      client.appendChild(i);
    }
    const text = document.createElement('div');
    text.className = 'text';
    text.textContent = m.text;
    at(text, m.textRect);
    client.appendChild(text);
    let focus = null;
    const made = m.buttons.map((b) => {
      const e = document.createElement('button');
      labelInto(e, b.label);
      e.dataset.answer = b.id;
      if (b.default) e.classList.add('default');
      at(e, b.rect);
      e.addEventListener('click', () => answer(b.id));
      client.appendChild(e);
      if (b.default && !focus) focus = e;
      return e;
    });
    modal = {
      root: w,
      key(e) {
        if (trapTab(e, w)) return true;
        if (e.key === 'Escape') {
          answer(m.escape);
          return true;
        }
        if (e.key === 'Enter') {
          const f = made.includes(document.activeElement) ? document.activeElement : focus || made[0];
          answer(Number(f.dataset.answer));
          return true;
        }
        const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
        const hit = letter ? m.buttons.find((b) => mnemonicOf(b.label) === letter) : null;
        if (hit) {
          answer(hit.id);
          return true;
        }
        return false;
      },
    };
    place(w, null, null);
    (focus || made[0]).focus();
  }

  let dialog = null; // { overlay, controls: Map id -> element, edits, shown }

  function showDialog(d) {
    closeMenu();
    const o = overlay();
    const [w, client] = windowShell(o, d.caption, d.closeBox, () => push(EVENT.dialogCloseBox), d.width, d.height, d.font);
    w.classList.add('dialog');
    // edits: what the player's last edit would make of a box, and where its caret would be;
    // shown: the text the model holds, which is all a box shows.
    dialog = { overlay: o, controls: new Map(), edits: new Map(), shown: new Map() };
    const mnemonics = [];
    for (const c of d.controls) {
      let element, focusable;
      if (c.kind === 'radio') {
        element = document.createElement('label');
        element.className = 'radio';
        const input = document.createElement('input');
        input.type = 'radio';
        input.name = 'r' + c.id; // the model groups them, not the browser
        const text = document.createElement('span');
        labelInto(text, c.text);
        element.append(input, text);
        // The model checks and unchecks: the page only reports the click.
        input.addEventListener('click', (e) => {
          e.preventDefault();
          push(EVENT.dialogClick, c.id);
        });
        focusable = input;
      } else if (c.kind === 'edit') {
        element = focusable = document.createElement('input');
        element.type = 'text';
        element.className = 'edit' + (c.border ? ' border' : '');
        element.spellcheck = false;
        element.autocomplete = 'off';
        element.value = c.text;
        // The model decides whether the box takes the new text (its limit, its width, Latin-1),
        // and the box never shows a text before it has: the browser's edit is taken back at
        // once, before anything is drawn, and only the model's answer puts it in (the game
        // waits in the dialog, so the answer comes before the page is drawn again).
        let before = [0, 0];
        element.addEventListener('beforeinput', () => {
          before = [element.selectionStart, element.selectionEnd];
        });
        element.addEventListener('input', () => {
          const wanted = element.value;
          const caret = [element.selectionStart, element.selectionEnd];
          element.value = dialog.shown.get(c.id);
          element.setSelectionRange(before[0], before[1]);
          dialog.edits.set(c.id, { text: wanted, caret });
          push(EVENT.dialogEdit, c.id);
        });
      } else if (c.kind === 'static') {
        element = document.createElement('div');
        element.className = 'static';
        element.style.textAlign = ['left', 'center', 'right'][c.align] || 'left';
        element.textContent = c.text;
      } else {
        element = focusable = document.createElement('button');
        element.className = 'push';
        labelInto(element, c.text);
        element.addEventListener('click', () => push(EVENT.dialogClick, c.id));
      }
      at(element, c.rect);
      if (focusable) {
        focusable.dataset.id = c.id;
        focusable.tabIndex = c.tabStop ? 0 : -1;
        const m = mnemonicOf(c.text || '');
        if (m && c.kind !== 'edit') mnemonics.push([m, c.id]);
      }
      dialog.controls.set(c.id, { element, focusable, kind: c.kind });
      client.appendChild(element);
    }
    updateDialog(d.controls);
    const focused = () => {
      const f = document.activeElement;
      return f && f.dataset && f.dataset.id ? Number(f.dataset.id) : 0;
    };
    modal = {
      root: w,
      key(e) {
        if (trapTab(e, w)) return true;
        if (e.key === 'Escape') {
          push(EVENT.dialogEscape, focused());
          return true;
        }
        if (e.key === 'Enter') {
          push(EVENT.dialogEnter, focused());
          return true;
        }
        const inEdit = document.activeElement && document.activeElement.type === 'text';
        // The arrows walk the focused control's group, as the platform's model decides; an
        // edit box keeps them for its caret.
        const arrow = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'].indexOf(e.key);
        if (arrow >= 0 && !inEdit) {
          push(EVENT.dialogArrow, focused(), arrow);
          return true;
        }
        const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
        if (letter && (e.altKey || !inEdit)) {
          const hit = mnemonics.find(([m]) => m === letter);
          if (hit) {
            const c = dialog.controls.get(hit[1]);
            if (c.focusable && !c.focusable.disabled) c.focusable.focus();
            push(EVENT.dialogClick, hit[1]);
            return true;
          }
        }
        return false;
      },
    };
    place(w, d.x, d.y);
    const first = d.focus && dialog.controls.get(d.focus);
    if (first && first.focusable) {
      first.focusable.focus();
      if (first.kind === 'edit') first.focusable.select();
    }
  }

  // The controls as the model holds them now.
  function updateDialog(controls) {
    if (!dialog) return;
    for (const c of controls) {
      const shown = dialog.controls.get(c.id);
      if (!shown) continue;
      const e = shown.focusable;
      if (shown.kind === 'radio') e.checked = c.checked;
      if (shown.kind === 'edit') {
        dialog.shown.set(c.id, c.text);
        if (e.value !== c.text) {
          // The edit taken: its caret where the browser put it; otherwise where it was.
          const edit = dialog.edits.get(c.id);
          const caret = edit && edit.text === c.text ? edit.caret
            : [Math.min(e.selectionStart, c.text.length), Math.min(e.selectionEnd, c.text.length)];
          e.value = c.text;
          e.setSelectionRange(caret[0], caret[1]);
        }
      }
      if (e) e.disabled = !c.enabled;
      shown.element.classList.toggle('disabled', !c.enabled);
      if (c.default) shown.element.classList.add('default');
    }
  }

  function focusControl(id) {
    const c = dialog && dialog.controls.get(id);
    if (c && c.focusable) c.focusable.focus();
  }

  function closeDialog() {
    if (!dialog) return;
    dialog.overlay.remove();
    dialog = null;
    modal = null;
  }

  function editText(id, heap, at, size) {
    const edit = dialog && dialog.edits.get(id);
    const text = edit ? edit.text : '';
    let n = 0;
    for (; n < text.length && n < size; ++n) {
      const code = text.charCodeAt(n);
      heap[at + n] = code > 0xff ? 0x7f : code; // outside Latin-1: a byte the model refuses
    }
    return n;
  }

  // ---- the help viewer: beside the board, the platform's rendering of each topic ------------
  let help = null; // { data, history, position, panel, list, view, label, back, forward }
  let helpQueryText = '';

  function helpButton(text, onClick) {
    const b = document.createElement('button');
    labelInto(b, text);
    b.dataset.label = text;
    b.addEventListener('click', onClick);
    return b;
  }

  function closeHelp() {
    if (help) help.panel.remove();
    help = null;
  }

  function listTopics(indices, label) {
    help.list.textContent = '';
    for (const i of indices) {
      const item = document.createElement('div');
      item.className = 'topic';
      item.textContent = help.data.topics[i].title;
      item.dataset.topic = i;
      item.addEventListener('click', () => showTopic(i));
      help.list.appendChild(item);
    }
    help.label.textContent = label;
    markListed();
  }

  function markListed() {
    const shown = help.history[help.position];
    for (const item of help.list.children) item.classList.toggle('selected', Number(item.dataset.topic) === shown);
  }

  function renderTopic() {
    const i = help.history[help.position];
    const t = help.data.topics[i];
    help.view.shadowRoot.innerHTML = `<style>${help.data.style}</style>` + t.html;
    help.view.scrollTop = 0;
    help.title.textContent = t.title === help.data.title ? t.title : `${help.data.title} - ${t.title}`;
    help.back.disabled = help.position === 0;
    help.forward.disabled = help.position + 1 >= help.history.length;
    markListed();
  }

  function showTopic(i) {
    if (!help || i < 0 || i >= help.data.topics.length) return;
    if (help.history.length && help.history[help.position] === i) return renderTopic();
    help.history.length = help.history.length ? help.position + 1 : 0;
    help.history.push(i);
    help.position = help.history.length - 1;
    renderTopic();
  }

  function step(delta) {
    const p = help.position + delta;
    if (p < 0 || p >= help.history.length) return;
    help.position = p;
    renderTopic();
  }

  function allTopics() {
    listTopics(help.data.topics.map((_, i) => i), 'Topics');
  }

  function showHelpViewer(data, topic) {
    if (!help) {
      const panel = document.createElement('div');
      panel.id = 'help';
      panel.className = 'window help';
      panel.setAttribute('role', 'dialog');
      const caption = document.createElement('div');
      caption.className = 'caption';
      const title = document.createElement('span');
      caption.appendChild(title);
      const x = helpButton('\u00d7', closeHelp);
      x.className = 'close';
      x.setAttribute('aria-label', 'Close');
      caption.appendChild(x);
      const bar = document.createElement('div');
      bar.className = 'toolbar';
      const search = document.createElement('input');
      search.type = 'search';
      search.placeholder = 'Search for a word';
      search.id = 'help-search';
      const runSearch = () => {
        helpQueryText = search.value.trim();
        if (!helpQueryText) return allTopics();
        push(EVENT.helpSearch);
      };
      search.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') runSearch();
      });
      const back = helpButton('&Back', () => step(-1));
      const forward = helpButton('&Forward', () => step(1));
      bar.append(helpButton('&Contents', () => showTopic(0)), back, forward, search,
        helpButton('&Search', runSearch));
      const body = document.createElement('div');
      body.className = 'body';
      const side = document.createElement('div');
      side.className = 'side';
      const label = document.createElement('div');
      label.className = 'label';
      const list = document.createElement('div');
      list.className = 'list';
      side.append(label, list);
      const view = document.createElement('div');
      view.className = 'view';
      view.attachShadow({ mode: 'open' });
      // The help links only to its own topics.
      view.shadowRoot.addEventListener('click', (e) => {
        const a = e.target.closest && e.target.closest('a');
        if (!a) return;
        e.preventDefault();
        const href = a.getAttribute('href') || '';
        if (!href.startsWith('topic:')) return;
        const i = help.data.topics.findIndex((t) => t.id === href.slice(6));
        if (i >= 0) showTopic(i);
      });
      body.append(side, view);
      panel.append(caption, bar, body);
      document.body.appendChild(panel);
      help = { panel, title, list, label, view, back, forward, search };
      // The viewer is a window of its own: the keys that reach it are its, never the board's.
      // Alt and a button's letter press it; Alt+Left and Alt+Right go back and forward, Ctrl+F
      // goes to the search box, as in the desktop's viewer.
      panel.tabIndex = -1;
      view.tabIndex = -1; // focused, it scrolls with the arrows and page keys
      const buttons = [...bar.querySelectorAll('button')];
      panel.addEventListener('keydown', (e) => {
        e.stopPropagation();
        const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
        let done = true;
        if (e.altKey && e.key === 'ArrowLeft') step(-1);
        else if (e.altKey && e.key === 'ArrowRight') step(1);
        else if (e.ctrlKey && letter === 'f') {
          search.focus();
          search.select();
        } else if (e.altKey && letter) {
          const hit = buttons.find((b) => mnemonicOf(b.dataset.label || '') === letter);
          if (hit && !hit.disabled) hit.click();
          done = !!hit;
        } else done = false;
        if (done) e.preventDefault();
      });
      panel.addEventListener('keyup', (e) => e.stopPropagation());
      // Beside the board when the page has room on its right, else under it.
      const f = $('frame').getBoundingClientRect();
      const beside = f.right + 8 + panel.offsetWidth <= document.documentElement.clientWidth;
      panel.style.left = (beside ? f.right + 8 : f.left) + window.scrollX + 'px';
      panel.style.top = (beside ? f.top : f.bottom + 8) + window.scrollY + 'px';
    }
    help.data = data;
    help.history = [];
    help.position = 0;
    help.view.style.background = data.background;
    help.search.value = '';
    allTopics();
    showTopic(topic);
    // Opened, the viewer is the active window, as the desktop's is, its topic under the keys.
    help.view.focus();
  }

  function helpFound(found) {
    if (!help) return;
    listTopics(found, found.length === 0 ? 'No topic found'
      : found.length === 1 ? '1 topic found' : `${found.length} topics found`);
    if (found.length) showTopic(found[0]);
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
  let effectsStarted = 0;
  let effect = null; // { source, until, loop }
  // The browser holds audio back until the player's first click or key, so the output is made
  // inside that very event, before the game hears of it: the effect it causes is heard. An
  // effect before any (none the player caused) stays silent and only takes its time.
  function unlockAudio() {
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
  // Seconds from the rendering's start to the piece's end, from its Vorbis comments (plain
  // text in its first pages); null when it does not say.
  function pieceEnd(bytes) {
    const head = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 16384));
    let text = '';
    for (const b of head) text += String.fromCharCode(b);
    const end = /DICEMERE_PIECE_END=(\d+)/.exec(text);
    const id = text.indexOf('\x01vorbis');
    if (!end || id < 0 || id + 16 > head.length) return null;
    const rate = new DataView(bytes, id + 12, 4).getUint32(0, true);
    return rate > 0 ? Number(end[1]) / rate : null;
  }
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
        push(EVENT.pieceEnded);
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
    try { source.stop(); } catch (e) { /* it had ended */ }
  }
  function playPiece(name, fromStart) {
    stopSounding();
    if (fromStart || music.name !== name) music.offset = 0;
    music.name = name;
    music.wanted = true;
    musicBuffer(name);
    startMusic();
  }
  function stopPiece() {
    music.wanted = false;
    stopSounding();
    const tail = music.tail;
    music.tail = null;
    if (tail) try { tail.stop(); } catch (e) { /* it had ended */ }
  }

  // The samples of a sound the platform has parsed: 8-bit unsigned or 16-bit signed PCM.
  function sampleBuffer(ctx, bytes, channels, rate, bits) {
    const step = (bits / 8) * channels;
    const frames = Math.floor(bytes.length / step);
    if (frames === 0) return null;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const buffer = ctx.createBuffer(channels, frames, rate);
    for (let ch = 0; ch < channels; ++ch) {
      const out = buffer.getChannelData(ch);
      for (let i = 0; i < frames; ++i) {
        const at = i * step + ch * (bits / 8);
        out[i] = bits === 8 ? (bytes[at] - 128) / 128 : view.getInt16(at, true) / 32768;
      }
    }
    return buffer;
  }

  function stopEffect() {
    if (!effect) return;
    try { effect.source.stop(); } catch (e) { /* it had ended */ }
    effect = null;
  }

  function playEffect(bytes, channels, rate, bits, loop) {
    const ctx = audio;
    if (!ctx) return false;
    stopEffect();
    const buffer = sampleBuffer(ctx, bytes, channels, rate, bits);
    if (!buffer) return false;
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(ctx.destination);
    source.start();
    ++effectsStarted;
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

  // ---- drive C: in the browser's storage ---------------------------------------------------
  // The folder is IndexedDB's (Emscripten's IDBFS): read in before the game starts, written
  // back after every change the game makes there, in one transaction, so a save is whole or
  // not there at all. Without storage (a private window, storage refused or full) the drive
  // lives for the visit only and the game plays on, as with an unwritable folder on the desktop.
  const DRIVE = '/drive_c';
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
  function onDrive(p) {
    return typeof p === 'string' && (p === DRIVE || p.startsWith(DRIVE + '/'));
  }
  function indexedDbThere() {
    try {
      return typeof indexedDB !== 'undefined' && !!indexedDB;
    } catch (e) {
      return false; // some browsers refuse even the look
    }
  }
  Module.preRun = (Module.preRun || []).concat([() => {
    FS.mkdir(DRIVE);
    // Without IndexedDB the folder stays a plain one (the file system's own would stop the page).
    if (!indexedDbThere()) return storageSays('has no storage', 'IndexedDB is not available');
    try {
      FS.mount(IDBFS, {}, DRIVE);
    } catch (e) {
      return storageSays('has no storage', e);
    }
    // Every change under the drive's folder: a file written and closed, renamed, removed.
    for (const name of ['close', 'rename', 'unlink', 'rmdir', 'mkdir']) {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(this, args);
        const touched = name === 'close'
          ? args[0] && (args[0].flags & 3) !== 0 && onDrive(args[0].path)
          : args.some(onDrive);
        if (touched) driveChanged();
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
  }]);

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
    if (!canvas) return;
    // The keys the platform reads for the menu bar; whether they open it is its rule.
    if (e.key === 'Alt' || e.key === 'F10') {
      e.preventDefault();
      push(EVENT.keyDown, e.key === 'Alt' ? VK_MENU : VK_F10, 1);
      return;
    }
    push(EVENT.keyDown, 0, e.altKey ? 1 : 0);
    const code = latin1Code(e);
    if (code < 0) return;
    e.preventDefault();
    // With Alt held a letter is a menu mnemonic, not typing.
    push(EVENT.char, code, e.altKey ? 1 : 0);
  });
  document.addEventListener('keyup', (e) => {
    if (modal || !canvas || (e.key !== 'Alt' && e.key !== 'F10')) return;
    e.preventDefault();
    push(EVENT.keyUp, e.key === 'Alt' ? VK_MENU : VK_F10, 1);
  });
  document.addEventListener('mousedown', (e) => {
    unlockAudio();
    leaveBar();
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
      if (firstBoardAt === null) {
        firstBoardAt = performance.now();
        // The boxes' font, fetched once the board shows, so that the first box has it.
        if (document.fonts) for (const w of ['', 'bold ']) document.fonts.load(`${w}16px "Dicemere Sans"`);
      }
      ++Module.host.presents;
    },
    presents: 0,
    nextEvent(at, heap, timeAt, doubles) {
      const e = queue.shift();
      if (!e) return EVENT.none;
      heap[at] = e[0];
      heap[at + 1] = e[1];
      heap[at + 2] = e[2];
      heap[at + 3] = e[3];
      doubles[timeAt] = e[4];
      return e[0];
    },
    openMenuBar() {
      closeMenu();
      const first = menuModel.findIndex(() => true);
      if (first >= 0) highlightBar(first);
    },
    waitForEvent() {
      if (queue.length) return Promise.resolve();
      waiting = true;
      idleAt = performance.now();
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
    updateDialog,
    closeDialog,
    focusControl,
    editText,
    setCursor(key, kind, heap, and, xor, w, h, hx, hy) {
      if (canvas) canvas.style.cursor = cursorCss(key, kind, heap, and, xor, w, h, hx, hy);
    },
    playEffect,
    stopEffect,
    effectPlaying,
    showHelp: showHelpViewer,
    helpFound,
    closeHelp,
    playPiece,
    stopPiece,
    helpQuery: () => helpQueryText,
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
    // Effects handed to the audio output, and whether it runs.
    effects: () => [effectsStarted, audio ? audio.state : 'none'],
    // How often the piece was started through Web Audio, and whether it sounds now.
    music: () => [music.starts, music.source !== null],
    // Seconds from the start of a piece's rendering to its end, as the page read them.
    pieceEnd: (name) => (music.ends.has(name) ? music.ends.get(name) : null),
    // Ends the sounding piece now, as its last note would (a test need not wait for it).
    endPiece() {
      if (music.source) music.source.stop();
    },
    // Milliseconds from navigation to the first board on the canvas.
    firstBoardMs: () => firstBoardAt,
    // How long the last input kept the game busy: from the input to waiting again.
    busyMs: () => idleAt - inputAt,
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
