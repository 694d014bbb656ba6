#pragma once
// A view's selection offered as the primary selection (middle-click paste), where the platform
// has one. The text is taken from the view only when a program asks for it, so selecting all
// of a huge text decodes nothing.

class TTextCanvas;

namespace kelvo::window {

// Offers canvas's present selection; nothing when it is empty.
void OfferSelection(const TTextCanvas& canvas);
// Takes canvas's offer back if it still holds the primary selection; called before its text
// is replaced, while the offered text can still be read.
void WithdrawSelection(const TTextCanvas& canvas);

} // namespace kelvo::window
