import { describe, expect, it } from 'vitest';
import {
  cmykToRgb, cssToHex, hexToRgb, hslToRgb, hsvToRgb, normalizeHex, rgbToCmyk, rgbToHex, rgbToHsl, rgbToHsv,
} from './colors';

describe('colour texts', () => {
  it.each([
    [' #ABC ', '#aabbcc'], ['12ab34', '#12ab34'], ['0F8', '#00ff88'], ['#12345', null], ['##123456', null],
    ['red', null], ['', null],
  ])('normalizeHex(%j) -> %j', (text, hex) => {
    expect(normalizeHex(text)).toBe(hex);
  });

  it.each([
    ['', '#000000'], ['#FFF', '#ffffff'], ['#zzz', '#000000'], ['rgb(255, 0, 10)', '#ff000a'],
    ['RGBA(300, -5, 7.9, 0.5)', '#ff000780'], ['rgba(1, 2, 3, 1)', '#010203'], ['rgb(x, 2, 3)', '#000203'],
    ['hsl(0, 0%, 0%)', '#000000'],
  ])('cssToHex(%j) -> %j', (css, hex) => {
    expect(cssToHex(css)).toBe(hex);
  });
});

describe('colour models', () => {
  const round = (o: object) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, Math.round(v as number)]));
  // Each row: a model's components and the hex they give; `back` is what the
  // hex reads as in that model when it differs (hues wrap, black has no hue).
  it.each([
    { model: 'cmyk', value: { c: 0, m: 0, y: 0, k: 100 }, hex: '#000000' },
    { model: 'cmyk', value: { c: 0, m: 0, y: 0, k: 0 }, hex: '#ffffff' },
    { model: 'cmyk', value: { c: 100, m: 0, y: 100, k: 50 }, hex: '#008000' },
    { model: 'cmyk', value: { c: 150, m: -5, y: NaN, k: 0 }, hex: '#00ffff', back: { c: 100, m: 0, y: 0, k: 0 } },
    { model: 'hsv', value: { h: 360, s: 100, v: 100 }, hex: '#ff0000', back: { h: 0, s: 100, v: 100 } },
    { model: 'hsv', value: { h: -120, s: 100, v: 100 }, hex: '#0000ff', back: { h: 240, s: 100, v: 100 } },
    { model: 'hsv', value: { h: 150, s: 100, v: 100 }, hex: '#00ff80' },
    { model: 'hsv', value: { h: 30, s: 0, v: 50 }, hex: '#808080', back: { h: 0, s: 0, v: 50 } },
    { model: 'hsl', value: { h: 120, s: 100, l: 25 }, hex: '#008000' },
    { model: 'hsl', value: { h: 720, s: 100, l: 50 }, hex: '#ff0000', back: { h: 0, s: 100, l: 50 } },
    { model: 'hsl', value: { h: 0, s: 0, l: 100 }, hex: '#ffffff' },
  ])('$model $value <-> $hex', ({ model, value, hex, back }) => {
    const to = { cmyk: cmykToRgb, hsv: hsvToRgb, hsl: hslToRgb }[model] as (v: object) => Parameters<typeof rgbToHex>[0];
    const from = { cmyk: rgbToCmyk, hsv: rgbToHsv, hsl: rgbToHsl }[model] as (v: ReturnType<typeof to>) => object;
    expect(rgbToHex(to(value))).toBe(hex);
    expect(round(from(hexToRgb(hex)!))).toEqual(back ?? value);
  });

  it('reads white as K 0 and black as K 100', () => {
    expect(rgbToCmyk({ r: 255, g: 255, b: 255 }).k).toBe(0);
    expect(rgbToCmyk({ r: 0, g: 0, b: 0 })).toEqual({ c: 0, m: 0, y: 0, k: 100 });
  });
});
