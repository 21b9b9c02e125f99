import type { Side } from './placement';

export interface TourStep {
  target?: string;
  title: string;
  body: string;
  side: Side;
}

export interface Modifiers {
  command: 'Cmd' | 'Ctrl';
  option: 'Option' | 'Alt';
}

export function platformModifiers(platform: string): Modifiers {
  const mac = platform.toUpperCase().includes('MAC');
  return { command: mac ? 'Cmd' : 'Ctrl', option: mac ? 'Option' : 'Alt' };
}

const TOOLS: [string, string, string][] = [
  ['select', 'Select (S)', 'Click an object to select it, Shift-click to add more, drag to move them or drag on empty canvas to select everything inside a box.'],
  ['node', 'Edit nodes (N)', 'Drag the nodes and handles of a path; {option}-drag a handle to break its mirror.'],
  ['pen', 'Pen (P)', 'Click to place corner nodes, drag to pull out curves, click the first node to close the path.'],
  ['pan', 'Pan (H)', 'Drag to move the view. Holding the space bar does the same with any tool.'],
  ['orbit', 'Orbit (V)', 'Drag to tilt and turn the 3-D view of extruded objects.'],
  ['text', 'Text (T)', 'Click to place text; pick the font and size in the Text panel.'],
  ['marker', 'Marker (M)', 'Draw freehand filled strokes; the diameter and smoothing are in the toolbar.'],
  ['eraser', 'Eraser (E)', 'Drag across shapes to cut the swept area out of them.'],
  ['profile', 'Stroke Profile (W)', 'Drag along a stroke to make it thicker or thinner at that point.'],
  ['round', 'Round corners (C)', 'Click corners of a shape to round or chamfer them.'],
  ['eyedropper', 'Eyedropper (I)', 'Click an object to take over its fill and stroke.'],
  ['knife', 'Knife (K)', 'Drag a line across shapes to cut them in two.'],
  ['crop', 'Crop (F)', 'Drag a rectangle; everything outside it is cut away.'],
  ['rect', 'Rectangle and Square (R)', 'Drag to draw a rectangle; hold Shift for a square, {option} to draw from the centre.'],
  ['ellipse', 'Ellipse and Circle (O)', 'Drag to draw an ellipse; hold Shift for a circle.'],
  ['line', 'Line (L)', 'Drag to draw a straight line; hold Shift to keep to 45° steps, {option} to draw from the centre.'],
  ['polygon', 'Polygon (G)', 'Drag to draw a regular polygon; the number of sides is in the toolbar.'],
  ['star', 'Star (X)', 'Drag to draw a star; the points and the inner radius are in the toolbar.'],
  ['arrow', 'Arrow (B)', 'Drag to draw an arrow in the direction of the drag.'],
  ['join', 'Join (J)', 'Click open path ends to join them into one path.'],
];

export function tourSteps(mods: Modifiers): TourStep[] {
  const fill = (text: string) => text.replaceAll('{option}', mods.option);
  return [
    { title: 'Welcome to Korvantile', side: 'center',
      body: 'A short walk through the window. You can run it again from Help, under Guided tour.' },
    { target: 'file-menu', title: 'File', side: 'bottom',
      body: 'Open projects, import SVG, DXF, PDF, EPS and images, save your work and export it.' },
    { target: 'edit-menu', title: 'Edit', side: 'bottom',
      body: 'The canvas right-click commands live here too; whatever does not apply right now is greyed out.' },
    { target: 'plot', title: 'Plot', side: 'bottom',
      body: 'Send the artboard to your cutter or plotter, with a preview of every cut and pen stroke.' },
    { target: 'fonts-menu', title: 'Fonts', side: 'bottom',
      body: 'Browse and download web fonts for your text.' },
    { target: 'image-tools', title: 'Image Path, Vectorize, Box and Model', side: 'bottom',
      body: 'Turn pictures into line art or cut paths, build box templates and draw 3-D models as lines.' },
    { target: 'app-menus', title: 'Preferences and Help', side: 'bottom',
      body: 'Settings for this copy, the user guide and the assistant.' },
    { target: 'undo-redo', title: 'Undo and redo', side: 'bottom',
      body: `${mods.command}+Z undoes the last step, ${mods.command}+Shift+Z redoes it.` },
    { target: 'toolbar-view', title: 'Grid, snapping and view', side: 'bottom',
      body: 'Show the grid and choose what new points snap to.' },
    { target: 'toolbar-dialogs', title: 'Array, Weed box, Bridge and Nest', side: 'bottom',
      body: 'Repeat objects, add weeding boxes, bridge stencils and pack shapes tightly on the material.' },
    { target: 'rail', title: 'The tool rail', side: 'right',
      body: 'Every drawing and editing tool; each has a shortcut letter.' },
    ...TOOLS.map(([id, title, body]): TourStep => ({ target: `tool-${id}`, title, body: fill(body), side: 'right' })),
    { target: 'rail-nodes', title: 'Node tools', side: 'right',
      body: 'Smooth, break, join and delete the selected nodes of a path.' },
    { target: 'rail-boolean', title: 'Boolean', side: 'right',
      body: 'Unite, subtract and intersect the selected shapes.' },
    { target: 'rail-zoom', title: 'Zoom', side: 'right',
      body: 'Zoom in and out, or fit the artboard into the window.' },
    { target: 'rail-color', title: 'Fill and stroke', side: 'right',
      body: 'The paint of the selection, or of the next shape you draw.' },
    { target: 'palette', title: 'Document colors', side: 'right',
      body: 'Every colour used on this artboard; click one to apply it.' },
    { target: 'canvas', title: 'The canvas', side: 'center',
      body: 'Draw here. The rulers show the document unit; drag from them to place guides.' },
    { target: 'project-tabs', title: 'Project tabs', side: 'bottom',
      body: 'Each open project has a tab of its own, with its own undo history.' },
    { target: 'sheet-tabs', title: 'Artboards', side: 'top',
      body: 'A project can hold several artboards; add, rename and reorder them here.' },
    { target: 'inspector', title: 'Inspector', side: 'left',
      body: 'Position, size and style of the selection, and whether it is cut, drawn or ignored.' },
    { target: 'objects', title: 'Objects', side: 'left',
      body: 'Every object and layer in stacking order; drag to reorder, lock or hide them.' },
    { title: 'That is the tour', side: 'center',
      body: 'Have fun. The tour can be switched back on in Preferences.' },
  ];
}

/** Steps whose target is on the page right now (targetless steps always stay). */
export function availableSteps(steps: readonly TourStep[], present: (target: string) => boolean): TourStep[] {
  return steps.filter((s) => !s.target || present(s.target));
}
