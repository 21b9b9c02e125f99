// The drawing surface's place in the page, for turning pointer positions
// into canvas positions.

/**
 * Where the drawing surface sits in the page, read once per gesture (a
 * press, the pointer coming in, a resize or a scroll) and kept between:
 * reading it at every pointer move forces a layout whenever the page has
 * changed since the last one.
 */
export class SurfacePlace {
  private rect: { left: number; top: number; width: number; height: number } | null = null;

  /** Forgets the place: the next read measures it again. */
  forget(): void {
    this.rect = null;
  }

  of(canvas: HTMLCanvasElement): { left: number; top: number; width: number; height: number } {
    if (!this.rect) {
      const r = canvas.getBoundingClientRect();
      this.rect = { left: r.left, top: r.top, width: r.width, height: r.height };
    }
    return this.rect;
  }
}
