import { describe, expect, it, vi } from 'vitest';

const listFontFamilies = vi.fn();
vi.mock('../bridge/commands', () => ({ listFontFamilies: () => listFontFamilies(), listFontFaces: vi.fn(), fontBytes: vi.fn() }));

const { knownFamilies, loadFamilies } = await import('./fonts');

describe('loadFamilies', () => {
  it('answers the previous list after a failure, asks again at the next use, then keeps the answer', async () => {
    listFontFamilies.mockRejectedValueOnce('no fonts service').mockResolvedValueOnce(['DejaVu Sans', 7, 'Noto']);
    expect(await loadFamilies()).toEqual([]);
    expect(await loadFamilies()).toEqual(['DejaVu Sans', 'Noto']);
    expect(await loadFamilies()).toEqual(['DejaVu Sans', 'Noto']);
    expect(listFontFamilies).toHaveBeenCalledTimes(2);
    listFontFamilies.mockRejectedValueOnce('gone');
    expect(await loadFamilies(true)).toEqual(['DejaVu Sans', 'Noto']);
    expect(knownFamilies()).toEqual(['DejaVu Sans', 'Noto']);
  });
});
