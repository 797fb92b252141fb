// The open box or dialog, if any: while one is open the keys are its, and neither the board
// nor the menu bar takes input. { root: its window element, key(e): true when it took the key }
export let modal = null;

export function setModal(m) {
  modal = m;
}
