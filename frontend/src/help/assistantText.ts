// The assistant's fixed sentences and the question people are offered first.

export const EXAMPLE_QUESTIONS = [
  'How do I weld letters together?',
  'My cutter is not listed',
  'How do I make a print and cut sticker?',
  'How do I trace an image?',
  'How do I curve text around a circle?',
  'My cut is too deep',
] as const;
