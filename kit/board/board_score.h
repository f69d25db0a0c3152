#pragma once

// How a move scores. Every step of a move adds:
//  - 60 for each matched piece;
//  - for a match that makes a special: 120 (striped, four in a line), 200 (wrapped, an L or a T),
//    300 (multicolour, five in a line);
//  - 60 for each further piece a firing special or a combination empties;
//  - for a combination, its bonus below;
//  - 100 for each layer of jelly, ice, lock, crate or weed taken off, 1000 for an item brought
//  down;
// and the step's sum is multiplied by its cascade depth (1 for the move's own wave, 2 for the
// first cascade, ...), so long cascades pay more than the sum of their matches. A three-match
// with nothing else is thus 180, a four-match 360.

namespace tb::board::score {

inline constexpr int kMatchedPiece = 60;
inline constexpr int kReachedPiece = 60;
inline constexpr int kMadeStriped = 120;
inline constexpr int kMadeWrapped = 200;
inline constexpr int kMadeMulticolor = 300;

inline constexpr int kLayerTaken = 100;
inline constexpr int kItemBroughtDown = 1000;

inline constexpr int kStripedStriped = 500;
inline constexpr int kStripedWrapped = 800;
inline constexpr int kWrappedWrapped = 1000;
inline constexpr int kMulticolorColour = 600;
inline constexpr int kMulticolorStriped = 1500;
inline constexpr int kMulticolorWrapped = 1800;
inline constexpr int kMulticolorMulticolor = 3000;

}  // namespace tb::board::score
