// Where the page puts things: the board's size on the screen, a pointer's board pixel, the
// boxes and dialogs over the board, the help viewer beside it, and the fonts they are laid out in.

// The board's size in CSS pixels for a device pixel ratio: whole device pixels per board pixel,
// so that every pixel stays a sharp square.
export function boardCssSize(width, height, ratio) {
  const r = ratio || 1;
  const scale = Math.max(1, Math.round(r));
  return { scale, width: (width * scale) / r, height: (height * scale) / r };
}

// The board pixel under a point of the page, from the canvas's rectangle on the page.
export function boardPoint(clientX, clientY, rect, width, height) {
  return [Math.floor(((clientX - rect.left) * width) / rect.width),
    Math.floor(((clientY - rect.top) * height) / rect.height)];
}

// The page position of a window whose client area goes to x, y board pixels from the board's
// corner (centred on the board when x is null). board: the canvas's rectangle on the page;
// client: the client area's offset in its window and its size; never off the page's corner.
export function placeWindow(board, width, height, client, x, y) {
  const k = board.width / width;
  if (x === null) {
    x = (width - client.width) / 2;
    y = (height - client.height) / 2;
  }
  return { left: Math.max(0, board.left + x * k - client.left),
    top: Math.max(0, board.top + y * k - client.top) };
}

// The help viewer's corner in the document: beside the board's frame when the page has room
// on its right, else under it.
export function helpPosition(frame, panelWidth, pageWidth, scrollX, scrollY) {
  const beside = frame.right + 8 + panelWidth <= pageWidth;
  return { left: (beside ? frame.right + 8 : frame.left) + scrollX,
    top: (beside ? frame.top : frame.bottom + 8) + scrollY };
}

// The page's font for a platform font: the face the platform measures with (the sans faces the
// game names are metric-compatible with the one the page brings), at the platform's pixel size.
export function cssFont(f) {
  const face = /^(arial|ariel|helv|helvetica|ms sans serif|liberation sans)$/i.test(f.face) ? 'Dicemere Sans' : f.face;
  // A positive height is the whole cell, ascent and descent (1.117 em in Liberation Sans).
  const em = f.height < 0 ? -f.height : f.height / 1.117;
  return `${f.weight >= 600 ? 'bold ' : ''}${em.toFixed(2)}px "${face}", "Dicemere Sans", sans-serif`;
}
