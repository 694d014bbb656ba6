#pragma once
// Windows that start wholly on their screen.

#include <QRect>

class QWidget;

// frame (a window's outer rectangle) fitted into area: as it is where it lies wholly within
// area; else moved in, and shrunk where it is larger than area, though never below minimum.
// What is still larger than area takes area's top or left edge, so that its caption bar and
// its system menu can be reached.
QRect FittedInto(QRect frame, QSize minimum, const QRect& area);

// Keeps window, at its start place and size, wholly on its screen's available area
// (FittedInto, with the window's minimum size): when it is first shown, and again when the
// window system frames it.
void KeepStartOnScreen(QWidget& window);
