// Walking round a ring of choices from the keyboard: tab stops, menu titles, menu items.

// The choice after i of n (before it when back), round the ring; from none (i = -1) forward
// goes to the first, back to the last.
export function stepFrom(i, n, back) {
  return back ? (i <= 0 ? n - 1 : i - 1) : (i + 1) % n;
}

// The next menu title after from that has a popup, going right (step 1) or left (-1); -1 if
// none has. from itself comes last, so a lone popup title finds itself.
export function nextPopup(menu, from, step) {
  const n = menu.length;
  for (let k = 1; k <= n; ++k) {
    const i = (((from + step * k) % n) + n) % n;
    if (menu[i].items) return i;
  }
  return -1;
}
