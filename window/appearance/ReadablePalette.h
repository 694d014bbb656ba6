#pragma once
// Disabled texts that stay readable: the toolkit's own grey for a disabled caption or field
// is so light (about 1.6:1 on the window colour) that it can hardly be read. This grey keeps
// a set contrast against the backgrounds the texts stand on and is still plainly lighter
// than the enabled text.

#include <QColor>
#include <QPalette>

// The contrast ratio of two colours from their relative luminance, 1 (none) to 21
// (black on white), as accessibility guidelines measure text against its background.
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast a disabled text keeps against its background.
inline constexpr double DisabledTextContrast = 4.5;

// palette with its disabled window text, text and button text set to the grey nearest to
// the backgrounds (the disabled window, button and base colours) that keeps
// DisabledTextContrast against each of them.
QPalette WithReadableDisabledText(QPalette palette);

// The least contrast a control's edge keeps against what it stands on, and what it holds, so
// that a control can be seen (an unticked box among disabled ones, a field on the window).
inline constexpr double EdgeContrast = 3.0;

// The grey nearest to palette's window, button and base colours (of its current group) that
// keeps EdgeContrast against each of them.
QColor EdgeColour(const QPalette& palette);
