#pragma once
// Lays a count field over the run of spaces in its check box's caption, so that the caption
// reads around the number.

class QCheckBox;
class QWidget;

// field is a sibling of box; only its left edge moves, centred over the run. Where the run,
// in the box's font, is narrower than the field with a small gap on each side, the box draws
// its spaces wider (word spacing); its caption stays as it is.
void PlaceOverSpaceRun(QCheckBox& box, QWidget& field);
