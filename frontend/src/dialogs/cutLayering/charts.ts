// The built-in vinyl colour charts (approximate on-screen values).

export interface ChartColor {
  name: string;
  hex: string;
}

export interface VinylChart {
  id: string;
  label: string;
  hint: string;
  colors: readonly ChartColor[];
}

const CHART_TAIL = ' Every color in the artwork becomes the nearest one on the chart, and colors that land on the same '
  + 'sheet become one layer.';

export const VINYL_CHARTS: readonly VinylChart[] = [
  { id: 'oracal651', label: 'Oracal 651 (adhesive vinyl)',
    hint: `Permanent sign vinyl. Approximate on-screen values of the common colors.${CHART_TAIL}`, colors: [
    { name: '010 White', hex: '#ffffff' },
    { name: '070 Black', hex: '#000000' },
    { name: '073 Dark Grey', hex: '#4b4f54' },
    { name: '071 Grey', hex: '#8d9196' },
    { name: '072 Light Grey', hex: '#c4c6c9' },
    { name: '090 Silver Grey', hex: '#a7a9ac' },
    { name: '031 Red', hex: '#c8102e' },
    { name: '030 Dark Red', hex: '#8a1c21' },
    { name: '032 Light Red', hex: '#e63329' },
    { name: '034 Orange', hex: '#f26522' },
    { name: '035 Pastel Orange', hex: '#f58b4c' },
    { name: '021 Yellow', hex: '#ffd400' },
    { name: '022 Light Yellow', hex: '#ffe14d' },
    { name: '019 Signal Yellow', hex: '#fdb913' },
    { name: '020 Golden Yellow', hex: '#f3a712' },
    { name: '041 Pink', hex: '#e75480' },
    { name: '045 Soft Pink', hex: '#f6a6c0' },
    { name: '040 Violet', hex: '#6d2077' },
    { name: '043 Lavender', hex: '#b58bc9' },
    { name: '049 King Blue', hex: '#0038a8' },
    { name: '051 Gentian Blue', hex: '#0f3d91' },
    { name: '052 Azure Blue', hex: '#0073cf' },
    { name: '053 Light Blue', hex: '#5bb5e6' },
    { name: '057 Traffic Blue', hex: '#003f87' },
    { name: '056 Ice Blue', hex: '#9fd4f0' },
    { name: '054 Turquoise', hex: '#00a3ad' },
    { name: '055 Mint', hex: '#84d0c3' },
    { name: '061 Green', hex: '#008a44' },
    { name: '060 Dark Green', hex: '#0b5d3b' },
    { name: '062 Light Green', hex: '#4faa48' },
    { name: '063 Lime-tree Green', hex: '#78be20' },
    { name: '064 Yellow Green', hex: '#9bca3c' },
    { name: '068 Grass Green', hex: '#3a8f3a' },
    { name: '080 Brown', hex: '#5c3a21' },
    { name: '083 Nut Brown', hex: '#7b4a2d' },
    { name: '081 Light Brown', hex: '#a97c50' },
    { name: '091 Gold', hex: '#c9a24a' },
    { name: '092 Copper', hex: '#b87333' },
  ] },
  { id: 'siser-easyweed', label: 'Siser EasyWeed (HTV)',
    hint: `Smooth heat transfer vinyl. Approximate on-screen values of the common colors.${CHART_TAIL}`, colors: [
    { name: 'White', hex: '#ffffff' },
    { name: 'Black', hex: '#000000' },
    { name: 'Red', hex: '#d2232a' },
    { name: 'Cardinal', hex: '#8b1a2b' },
    { name: 'Burgundy', hex: '#7a1e3a' },
    { name: 'Maroon', hex: '#6e1a2a' },
    { name: 'Orange', hex: '#f26b21' },
    { name: 'Texas Orange', hex: '#c9480f' },
    { name: 'Peach', hex: '#f8c6a0' },
    { name: 'Sun Yellow', hex: '#ffcf01' },
    { name: 'Lemon Yellow', hex: '#fdee2d' },
    { name: 'Bright Yellow', hex: '#ffe100' },
    { name: 'Pale Yellow', hex: '#fff3a0' },
    { name: 'Lime', hex: '#a6ce39' },
    { name: 'Kelly Green', hex: '#1e9b3b' },
    { name: 'Green', hex: '#007a3d' },
    { name: 'Dark Green', hex: '#0d4f30' },
    { name: 'Teal', hex: '#00797c' },
    { name: 'Turquoise', hex: '#00a9b7' },
    { name: 'Sky Blue', hex: '#4bb7e8' },
    { name: 'Columbia Blue', hex: '#8fc5ea' },
    { name: 'Royal Blue', hex: '#0b3d91' },
    { name: 'Navy', hex: '#1a2a5a' },
    { name: 'Purple', hex: '#5a2d82' },
    { name: 'Lilac', hex: '#b58fcb' },
    { name: 'Pink', hex: '#f36ca0' },
    { name: 'Pastel Pink', hex: '#f6b9cf' },
    { name: 'Fuchsia', hex: '#d81b8a' },
    { name: 'Brown', hex: '#5c3a21' },
    { name: 'Beige', hex: '#e2c9a6' },
    { name: 'Gold', hex: '#c8a951' },
    { name: 'Silver', hex: '#b0b7bc' },
    { name: 'Gray', hex: '#8c8f91' },
    { name: 'Charcoal', hex: '#4a4c4e' },
  ] },
];
