// The help viewer: beside the board, the platform's rendering of each topic, with contents,
// back and forward, links between topics and a search the platform runs.
import { EVENT } from './events.js';
import { $, labelInto } from './dom.js';
import { mnemonicOf } from './labels.js';
import { helpPosition } from './layout.js';
import { zoom } from './board.js';
import { push } from './queue.js';

let help = null; // { data, history, position, panel, title, list, label, view, back, forward, search }
let helpQueryText = '';

// What the search box asks, when the viewer has asked the platform to search.
export const helpQuery = () => helpQueryText;

function helpButton(text, onClick) {
  const b = document.createElement('button');
  labelInto(b, text);
  b.dataset.label = text;
  b.addEventListener('click', onClick);
  return b;
}

export function closeHelp() {
  if (help) help.panel.remove();
  help = null;
}

function listTopics(indices, label) {
  help.listingAll = label === 'Topics';
  help.list.textContent = '';
  for (const i of indices) {
    const item = document.createElement('div');
    item.className = 'topic';
    item.setAttribute('role', 'option');
    item.textContent = help.data.topics[i].title;
    item.dataset.topic = i;
    item.addEventListener('click', () => showTopic(i));
    help.list.appendChild(item);
  }
  help.label.textContent = label;
  markListed();
}

// The list and the page agree: the highlight is on the topic shown, and a topic a search's
// results do not hold (reached by a link, Back or Forward) brings the whole list back.
function markListed() {
  const shown = help.history[help.position];
  const listed = [...help.list.children].some((item) => Number(item.dataset.topic) === shown);
  if (!listed && !help.listingAll && shown !== undefined) return allTopics();
  for (const item of help.list.children) {
    const on = Number(item.dataset.topic) === shown;
    item.classList.toggle('selected', on);
    item.setAttribute('aria-selected', on ? 'true' : 'false');
  }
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
  help.search.value = '';
  listTopics(help.data.topics.map((_, i) => i), 'Topics');
}

function makeViewer() {
  const panel = document.createElement('div');
  panel.id = 'help';
  panel.className = 'window help';
  panel.setAttribute('role', 'dialog');
  const caption = document.createElement('div');
  caption.className = 'caption';
  const title = document.createElement('span');
  title.id = 'help-title';
  panel.setAttribute('aria-labelledby', title.id);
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
    push(EVENT.HelpSearch);
  };
  search.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') runSearch();
  });
  const back = helpButton('&Back', () => step(-1));
  const forward = helpButton('&Forward', () => step(1));
  // The contents are the whole list's: a search's results make way for it.
  const contents = () => {
    allTopics();
    showTopic(0);
  };
  bar.append(helpButton('&Contents', contents), back, forward, search,
    helpButton('&Search', runSearch));
  const body = document.createElement('div');
  body.className = 'body';
  const side = document.createElement('div');
  side.className = 'side';
  const label = document.createElement('div');
  label.className = 'label';
  const list = document.createElement('div');
  list.className = 'list';
  // The topics as a list box: Tab reaches it, the arrows (Home, End) go through it and show
  // each topic, as a click on one does.
  label.id = 'help-list-label';
  list.setAttribute('role', 'listbox');
  list.setAttribute('aria-labelledby', label.id);
  list.tabIndex = 0;
  list.addEventListener('keydown', (e) => {
    const items = [...list.children];
    if (!items.length) return;
    const at = items.findIndex((c) => c.classList.contains('selected'));
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    const item = items[Math.max(0, Math.min(items.length - 1, to))];
    showTopic(Number(item.dataset.topic));
    item.scrollIntoView({ block: 'nearest' });
  });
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
  placeViewer();
}
window.addEventListener('dicemere-fitted', () => {
  if (help) placeViewer();
});

// The viewer beside the board, under it or over it, and never larger than the view.
function placeViewer() {
  const panel = help.panel;
  const view = document.documentElement;
  panel.style.width = Math.min(520, view.clientWidth / zoom) + 'px';
  panel.style.height = Math.min(480, view.clientHeight / zoom) + 'px';
  const p = helpPosition($('frame').getBoundingClientRect(), { width: panel.offsetWidth, height: panel.offsetHeight },
    { width: view.clientWidth, height: view.clientHeight, scrollX: window.scrollX, scrollY: window.scrollY }, zoom);
  panel.style.left = p.left + 'px';
  panel.style.top = p.top + 'px';
}

// The platform's help file (its title, background, style sheet and rendered topics), opened
// at topic.
export function showHelp(data, topic) {
  if (!help) makeViewer();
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

// The platform's answer to the search: the topics found.
export function helpFound(found) {
  if (!help) return;
  listTopics(found, found.length === 0 ? 'No topic found'
    : found.length === 1 ? '1 topic found' : `${found.length} topics found`);
  if (found.length) showTopic(found[0]);
}
