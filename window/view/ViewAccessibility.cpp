/*
 * Presents the text canvas to Qt's accessibility as one flat run of characters and reports its
 * changes as events. Queries arrive through a factory, which wraps the canvas in a text interface;
 * flat offsets become line and column places, the canvas answers for those, and its answers are
 * turned back into offsets. Events run the other way: free functions read the canvas, build an
 * event and pass it to a replaceable sink. The factory has to be installed before the first query,
 * and a text replacement needs the old text fetched beforehand.
 */
#include "view/ViewAccessibility.h"

#include "view/DocumentView.h"
#include "view/TextCanvas.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBoundaryFinder>

using kelvo::window::TSpan;

namespace {

// Text-changed events carry at most this many characters of the text.
constexpr qsizetype ReportedCharacters = 1 << 20;
// Words and sentences are looked for this far around an offset in a long line.
constexpr qsizetype BoundaryReach = 4096;

// The caption of the page that holds widget; empty when no page does.
QString PageName(const QWidget* widget)
{
    // The nearest tab widget above decides: the search ends there even if none of its pages holds
    // widget, so an outer tab widget never lends its caption.
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (const auto* pages = qobject_cast<const QTabWidget*>(up)) {
            for (int page = 0; page < pages->count(); ++page)
                if (pages->widget(page)->isAncestorOf(widget))
                    return pages->tabText(page).remove(u'&');
            break;
        }
    return {};
}

class TViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TViewAccessible(TTextCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the text interface is the second base and lies at another
        // address than this; a void pointer made from plain this would be misread by the caller.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The role given in the constructor is editable text, so the state has to say that the
        // text can only be read and selected.
        state.readOnly = true;
        state.editable = false;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        // A name set on the widget itself wins over the page's caption.
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return PageName(widget());
        return QAccessibleWidget::text(type);
    }

    // ---- selection and caret
    void selection(int index, int* start, int* end) const override
    {
        // There is at most one selection, at index 0; another index, or a caret resting on its
        // anchor, yields 0 and 0.
        const bool any = index == 0 && selectionCount() == 1;
        *start = any ? Offset(Canvas().SelectionStart()) : 0;
        *end = any ? Offset(Canvas().SelectionEnd()) : 0;
    }
    int selectionCount() const override { return Canvas().Anchor() != Canvas().Caret() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        // Collapses the selection onto the caret, so the caret stays where it is.
        if (index == 0)
            Canvas().Select(Canvas().Caret(), Canvas().Caret());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            Canvas().Select(Place(start), Place(end));
    }
    int cursorPosition() const override { return Offset(Canvas().Caret()); }
    void setCursorPosition(int position) override { Canvas().Select(Place(position), Place(position)); }

    // ---- text
    QString text(int start, int end) const override
    {
        // Place clamps both ends, so a range reaching past the text is cut to it; an empty or
        // reversed range gives an empty string.
        return start < end ? Canvas().TextBetween(Place(start), Place(end)) : QString();
    }
    int characterCount() const override { return int(Offsets().Count()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return Piece(Segment(std::clamp(offset, 0, characterCount()), type), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        // The piece before is the one holding the character just ahead of this piece's start. In
        // "ab cd", the word at offset 3 is 3 to 5, so offset 2 is looked up and the space, 2 to 3,
        // is returned. From the end of the text, this gives the last piece.
        const TSpan at = Segment(std::clamp(offset, 0, characterCount()), type);
        return Piece(at.start > 0 ? Segment(at.start - 1, type) : TSpan{}, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const TSpan at = Segment(std::clamp(offset, 0, characterCount()), type);
        const qsizetype count = characterCount();
        // Ends are exclusive, so at.end is already the first character of the next piece.
        return Piece(at.end < count ? Segment(at.end, type) : TSpan{count, count}, start, end);
    }

    // ---- places on the screen
    QRect characterRect(int offset) const override
    {
        const QRect inViewport = Canvas().CharacterRect(Place(offset));
        if (inViewport.isEmpty())
            return {};
        return {Canvas().viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint inViewport = Canvas().viewport()->mapFromGlobal(point);
        if (!Canvas().viewport()->rect().contains(inViewport))
            return -1;
        return Offset(Canvas().PlaceAt(inViewport));
    }
    void scrollToSubstring(int start, int) override { Canvas().ShowPlace(Place(start)); }
    // One format for the whole text.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    TTextCanvas& Canvas() const { return *static_cast<TTextCanvas*>(widget()); }
    kelvo::window::TCharOffsets& Offsets() const { return Canvas().Offsets(); }

    int Offset(TTextPos place) const { return int(Canvas().CharOffset(place)); }
    TTextPos Place(int offset) const
    {
        const qsizetype clamped = std::clamp<qsizetype>(offset, 0, Offsets().Count());
        const qsizetype line = Offsets().LineAt(clamped);
        return {line, std::min(clamped - Offsets().LineStart(line), Offsets().LineLength(line))};
    }

    QString Piece(TSpan span, int* start, int* end) const
    {
        *start = int(span.start);
        *end = int(span.end);
        return text(*start, *end);
    }

    // The stretch of the given kind that holds offset; at the end of the text, an empty one.
    TSpan Segment(qsizetype offset, QAccessible::TextBoundaryType type) const
    {
        const qsizetype count = Offsets().Count();
        if (type == QAccessible::NoBoundary)
            return {0, count};
        if (offset >= count)
            return {count, count};
        const TTextPos place = Place(int(offset));
        const qsizetype lineStart = Offsets().LineStart(place.line);
        const qsizetype length = Offsets().LineLength(place.line);
        // The last line has no break after it, so its pieces must not reach one past the text.
        const qsizetype withBreak = place.line + 1 < Canvas().LineCount() ? 1 : 0;
        if (type == QAccessible::ParagraphBoundary)
            return {lineStart, lineStart + length + withBreak};
        if (type == QAccessible::LineBoundary) {
            // Only the row that ends its line takes the break. With a line of 10 characters
            // starting at 20 and a row from 6 to 10, offset 27 gives 26 to 31 if another line
            // follows, else 26 to 30.
            const TSpan row = Canvas().RowSpan(place);
            return {lineStart + row.start, lineStart + row.end + (row.end == length ? withBreak : 0)};
        }
        // For characters, words and sentences the break is a piece of its own. Past this check the
        // column lies before the line's end, so the steps below have a character to work on.
        if (place.column == length) // the line break
            return {offset, offset + 1};
        if (type == QAccessible::CharBoundary)
            return {offset, Offset(Canvas().Beside(place, true))};
        const TSpan found = Around(
            place, type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence);
        return {lineStart + found.start, lineStart + found.end};
    }

    // The boundaries of the given kind on either side of place in its line, looked for near it only.
    TSpan Around(TTextPos place, QTextBoundaryFinder::BoundaryType kind) const
    {
        const qsizetype column = place.column;
        // For column 10000 the window runs from 5904 to 14096 and the finder starts at 4096 within
        // it; for column 100 it starts at 0. A piece reaching beyond the window is cut at its
        // edge.
        const qsizetype from = std::max<qsizetype>(0, column - BoundaryReach);
        const QString near = Canvas().LineText(place.line, from, column + BoundaryReach - from);
        QTextBoundaryFinder finder(kind, near);
        finder.setPosition(column - from);
        // A column already on a boundary starts its own piece; stepping back from there would
        // return the piece before it.
        const qsizetype start
            = finder.isAtBoundary() ? column - from : std::max<qsizetype>(0, finder.toPreviousBoundary());
        // The search backwards moved the finder, so it is put back on the column before looking
        // forwards.
        finder.setPosition(column - from);
        const qsizetype end = finder.toNextBoundary();
        return {from + start, from + (end < 0 ? near.size() : end)};
    }
};

// Called without a null check, so it must always hold a function. Events are built on the caller's
// stack, so a sink may use one only during the call.
kelvo::window::TAccessibleEventSink EventSink = QAccessible::updateAccessibility;

bool Listening()
{
    // A replaced sink counts as a listener even when Qt's accessibility is inactive.
    return EventSink != QAccessible::updateAccessibility || QAccessible::isActive();
}

// The view around the canvas and the canvas's viewport hand their focus to the canvas (focus
// proxies), so Qt would call them focused as well; only the canvas, the text, is.
class TFocusPassingAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        return state;
    }
};

bool IsViewport(const QObject* object)
{
    // The parent may be null, which the cast passes on as null. Comparing with viewport() leaves
    // out the canvas's other children.
    const auto* canvas = qobject_cast<const TTextCanvas*>(object->parent());
    return canvas && canvas->viewport() == object;
}

QAccessibleInterface* ViewFactory(const QString&, QObject* object)
{
    // The widget check is what makes the static_cast below valid. A null result leaves the object
    // to Qt's other factories; a returned interface belongs to Qt.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* canvas = qobject_cast<TTextCanvas*>(object))
        return new TViewAccessible(canvas);
    if (qobject_cast<TDocumentView*>(object) || IsViewport(object))
        return new TFocusPassingAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

namespace kelvo::window {

void InstallViewAccessibility()
{
    // The static's initialiser runs once however often this is called; the comma supplies a value
    // because installFactory returns none.
    static const bool installed = (QAccessible::installFactory(ViewFactory), true);
    Q_UNUSED(installed);
}

void SetAccessibleEventSink(TAccessibleEventSink sink)
{
    EventSink = sink;
}

QString ReportedText(const TTextCanvas& canvas)
{
    QString text;
    if (!Listening())
        return text;
    // Collects up to one character beyond the limit, which ends the loop, and then cuts it off. If
    // the text is exactly at the limit when another line follows, the break takes the extra place
    // and the next request is for 0 characters, never a negative count.
    for (qsizetype line = 0; line < canvas.LineCount() && text.size() <= ReportedCharacters; ++line) {
        if (line > 0)
            text += u'\n';
        text += canvas.LineText(line, 0, ReportedCharacters + 1 - text.size());
    }
    text.truncate(ReportedCharacters);
    return text;
}

void ReportTextReplaced(TTextCanvas& canvas, const QString& removed)
{
    if (!Listening())
        return;
    // The change is reported as a replacement from offset 0, so removed must have been taken
    // before the canvas got its new text. The caret follows afterwards, so that its offset is read
    // against the text already announced.
    QAccessibleTextUpdateEvent event(&canvas, 0, removed, ReportedText(canvas));
    EventSink(&event);
    ReportCaretMoved(canvas);
}

void ReportCaretMoved(TTextCanvas& canvas)
{
    if (!Listening())
        return;
    QAccessibleTextCursorEvent event(&canvas, int(canvas.CharOffset(canvas.Caret())));
    EventSink(&event);
}

void ReportSelectionChanged(TTextCanvas& canvas)
{
    if (!Listening())
        return;
    // Only the selection is reported here; a caller whose caret moved as well has to call
    // ReportCaretMoved itself.
    QAccessibleTextSelectionEvent event(
        &canvas, int(canvas.CharOffset(canvas.SelectionStart())), int(canvas.CharOffset(canvas.SelectionEnd())));
    EventSink(&event);
}

} // namespace kelvo::window
