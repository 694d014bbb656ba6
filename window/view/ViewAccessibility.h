#pragma once
// What assistive technology sees of a document view: read-only multi-line text named after its
// page, with the whole text interface, and the events that tell of a new text, a moved caret
// and a changed selection. Character offsets count a line break as one character; they are
// mapped to lines through offsets worked out only as far as asked, so no request decodes the
// whole text.

#include <QString>

class QAccessibleEvent;
class TTextCanvas;

namespace kelvo::window {

// Makes the views answer Qt's accessibility queries; once per program, before the first query.
void InstallViewAccessibility();

// Where the view's events go: to Qt's accessibility, and only while assistive technology
// listens, since their offsets can cost decoding much of a text. Another sink (a test's) takes
// every event.
using TAccessibleEventSink = void (*)(QAccessibleEvent* event);
void SetAccessibleEventSink(TAccessibleEventSink sink);

// The start of the view's text, as far as a text-changed event carries it; empty while no
// assistive technology listens.
QString ReportedText(const TTextCanvas& canvas);
// After a new text replaced removed (as ReportedText gave it before the change).
void ReportTextReplaced(TTextCanvas& canvas, const QString& removed);
void ReportCaretMoved(TTextCanvas& canvas);
void ReportSelectionChanged(TTextCanvas& canvas);

} // namespace kelvo::window
