#pragma once
// What assistive technology sees of a document view: read-only multi-line text named after its
// page, with the whole text interface, and the events that tell of a new text, a moved caret
// and a changed selection. Character offsets count a line break as one character; they are
// mapped to lines through offsets worked out only as far as asked, so no request decodes the
// whole text.

#include <QString>

class TTextCanvas;

namespace kelvo::window {

// Makes the views answer Qt's accessibility queries; once per program, before the first query.
void InstallViewAccessibility();

// The start of the view's text, as far as a text-changed event carries it; empty while no
// assistive technology listens.
QString ReportedText(const TTextCanvas& canvas);
// After a new text replaced removed (as ReportedText gave it before the change).
void ReportTextReplaced(TTextCanvas& canvas, const QString& removed);
void ReportCaretMoved(TTextCanvas& canvas);
void ReportSelectionChanged(TTextCanvas& canvas);

} // namespace kelvo::window
