#pragma once

namespace tovr {

enum class ButtonRole {
    prominent, // the screen's primary action: large and filled
    bordered,
    borderless,
    link,  // opens a web page; heard as a link
    score, // a small square of a row the user picks one from; filled while checked
};

} // namespace tovr
