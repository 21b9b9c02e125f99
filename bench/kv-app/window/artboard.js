// Probe prelude of window_frames.sh's drag runs (drag.js and bare.js run
// after it, as one body): waits for the mixed project's tab, skips the
// guided tour a first run opens over the canvas (a person would), and finds
// where the page shows the artboard: the extent of the light pixels on the
// dark pasteboard, in device pixels (x0, y0, x1, y1), the canvas's CSS
// pixels per device pixel (k) and its screen pixels per document unit
// (scale).
const given = JSON.parse(input);
await until(() => document.querySelector('.pm-object-name') && !document.querySelector('.pm-loading'), 90000);
const skip = await until(() => Array.from(document.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Skip tour'), 8000);
skip?.click();
await new Promise((r) => setTimeout(r, 1500));
const box = document.querySelector('.pm-canvas').getBoundingClientRect();
const { width, height } = document.querySelector('.pm-canvas');
let x0 = width, y0 = height, x1 = -1, y1 = -1;
{
  const px = document.querySelector('.pm-canvas').getContext('2d').getImageData(0, 0, width, height).data;
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const i = (y * width + x) * 4;
      if (px[i] > 120 && px[i + 1] > 120 && px[i + 2] > 120) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
}
const k = box.width / width;
const scale = ((x1 - x0 + 1) * k) / given.width;
