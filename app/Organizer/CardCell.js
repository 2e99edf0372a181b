.pragma library

// The fixed geometry of a page card's cell, in DIP: every cell has the same size, so the cards flow
// into rows as a grid. A card is 164 wide with 6 around it; inside its 2-wide frame and its padding
// (10 at the top, 8 at the bottom) the sheet area, the position and the label stand 6 apart.
const margin = 6
const cardWidth = 164
const sheetAreaHeight = 214
const positionHeight = 18
const labelHeight = 16
const width = cardWidth + 2 * margin
const height = 2 * margin + 2 + 10 + sheetAreaHeight + 6 + positionHeight + 6 + labelHeight + 8 + 2
