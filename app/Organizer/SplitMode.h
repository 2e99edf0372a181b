#pragma once

namespace lumivelle::organizer {

// How Split groups the cards into files. The view chooses it through the three boolean properties of
// the organizer page (splitEveryN, splitEachPage, splitBeforeSelected).
enum class SplitMode {
    EveryN = 0, // a new file every SplitSize cards
    EachPage = 1, // one file per card
    BeforeSelected = 2, // a new file starts at each selected card
};

} // namespace lumivelle::organizer
