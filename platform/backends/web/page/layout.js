// Where the page puts things: the board's size on the screen, a pointer's board pixel, the
// boxes and dialogs over the board, the help viewer beside it, and the fonts they are laid out in.

// How large the page shows the game's windows (the board's frame, its menus, boxes, dialogs and
// the help viewer, all alike): device pixels per board pixel for a frame of frameWidth x
// frameHeight in a view of viewWidth x viewHeight CSS pixels at ratio device pixels per CSS
// pixel (browser zoom included). The board is drawn nearest-neighbour whenever it is enlarged:
// - on a screen of coarse pixels (under two device pixels to the CSS pixel: desktops) a whole
//   number of device pixels per board pixel, the largest that fits, so every board pixel is the
//   same sharp square, as the desktop game's are;
// - on a fine screen (phones, tablets) the largest size that fits, unless a whole number is
//   within a tenth of it: there a board pixel is two or more device pixels and the odd one more
//   or less is too small to see, while a whole number would leave up to half the screen unused;
// - smaller than one device pixel per board pixel (a small window of coarse pixels) smoothed
//   (smooth: true), which keeps the lettering legible where dropping pixels would cut it.
export function pageScale(frameWidth, frameHeight, viewWidth, viewHeight, ratio) {
  const r = ratio || 1;
  const fit = Math.min((viewWidth * r) / frameWidth, (viewHeight * r) / frameHeight);
  if (!(fit >= 1)) return { device: Math.max(fit, 0.1), smooth: true };
  const whole = Math.floor(fit);
  if (r < 2 || whole / fit >= 0.9) return { device: whole, smooth: false };
  return { device: fit, smooth: false };
}

// The board pixel under a point of the page, from the canvas's rectangle on the page.
export function boardPoint(clientX, clientY, rect, width, height) {
  return [Math.floor(((clientX - rect.left) * width) / rect.width),
    Math.floor(((clientY - rect.top) * height) / rect.height)];
}

// Where a window goes whose client area goes to x, y board pixels from the board's corner
// (centred on the board when x is null), in the page's own pixels (CSS pixels / zoom, the
// page's scale): board is the canvas's rectangle in the view, width x height its pixels;
// client the client area's offset in its window and its size; outer the window's size. Never
// off the view (view: its width and height in CSS pixels) as far as the window fits in it.
export function placeWindow(board, width, height, client, x, y, zoom = 1, outer = null, view = null) {
  const k = board.width / width / zoom;
  if (x === null) {
    x = (width - client.width) / 2;
    y = (height - client.height) / 2;
  }
  let left = board.left / zoom + x * k - client.left;
  let top = board.top / zoom + y * k - client.top;
  if (outer && view) {
    left = Math.min(left, view.width / zoom - outer.width);
    top = Math.min(top, view.height / zoom - outer.height);
  }
  return { left: Math.max(0, left), top: Math.max(0, top) };
}

// The help viewer's corner in the document, in the page's own pixels (CSS pixels / zoom):
// beside the board's frame when the view has room on its right, else under it when the view
// has room below, else over the board, inside the view. frame: the frame's rectangle in the
// view; panel: the viewer's size; view: the view's size in CSS pixels and its scroll offsets.
export function helpPosition(frame, panel, view, zoom = 1) {
  const z = zoom || 1;
  const f = { left: frame.left / z, top: frame.top / z, right: frame.right / z, bottom: frame.bottom / z };
  const width = view.width / z, height = view.height / z, sx = (view.scrollX || 0) / z, sy = (view.scrollY || 0) / z;
  if (f.right + 8 + panel.width <= width) return { left: f.right + 8 + sx, top: f.top + sy };
  if (f.bottom + 8 + panel.height <= height) return { left: f.left + sx, top: f.bottom + 8 + sy };
  return { left: Math.max(0, Math.min(f.left, width - panel.width)) + sx,
    top: Math.max(0, Math.min(f.top, height - panel.height)) + sy };
}

// The page's font for a platform font: the face the platform measures with (the sans faces the
// game names are metric-compatible with the one the page brings), at the platform's pixel size.
export function cssFont(f) {
  const face = /^(arial|ariel|helv|helvetica|ms sans serif|liberation sans)$/i.test(f.face) ? 'Dicemere Sans' : f.face;
  // A positive height is the whole cell, ascent and descent (1.117 em in Liberation Sans).
  const em = f.height < 0 ? -f.height : f.height / 1.117;
  return `${f.weight >= 600 ? 'bold ' : ''}${em.toFixed(2)}px "${face}", "Dicemere Sans", sans-serif`;
}
