import { afterEach, describe, expect, it, vi } from 'vitest';
import { editMenuEntries, setEditMenuBuilder } from './editMenu';

afterEach(() => setEditMenuBuilder(null));

describe('Edit menu', () => {
  it('is empty without a registration', () => {
    expect(editMenuEntries()).toEqual([]);
  });

  it('shows the registered commands at each drawing, disabled ones greyed, submenus kept', () => {
    const run = vi.fn();
    let grouped = false;
    setEditMenuBuilder(() => [
      { label: 'Arrange', entries: [{ label: 'To top', enabled: false, action: run }] },
      { label: 'Group selection', enabled: grouped, action: run },
      { label: 'Array…', enabled: true, action: run, hint: 'A' },
    ]);
    expect(editMenuEntries()).toEqual([
      { type: 'submenu', label: 'Arrange', entries: [{ type: 'action', label: 'To top', run, disabled: true, hint: undefined }] },
      { type: 'action', label: 'Group selection', run, disabled: true, hint: undefined },
      { type: 'action', label: 'Array…', run, disabled: false, hint: 'A' },
    ]);
    grouped = true;
    expect(editMenuEntries()[1]).toMatchObject({ disabled: false });
  });
});
