/*
 * Shows a text without editing it: splits it into rows, paints the visible ones, scrolls, and
 * tracks a selection held as offsets into the stored text. Lines, their widths and the wrapped
 * rows are worked out ahead; painting and hit testing then walk single rows, summing the same
 * cached advances, so a click lands where the character was drawn. The vertical bar counts rows
 * and the horizontal one pixels, and their values are the view's position. After a change of text,
 * font, wrap mode or wrap width, the rows must be rebuilt before UpdateScrollBars fits the ranges
 * to them.
 */
#include "TextCanvas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <limits>

using kelvo::window::TMark;
using kelvo::window::TSpan;

namespace {

constexpr int Pad = 4;          // room between the frame and the text
constexpr qsizetype MaxRun = 256; // code units drawn by one call, so that drawn places follow the sums

QString WithLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Comes after the pairs: done first, it would turn each CR LF into two line feeds, and "a CR
    // LF b" would gain an empty line.
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

// The text starts as one empty line rather than none, because TopOffset and OffsetAt index a row
// without checking that one exists.
TTextCanvas::TTextCanvas(QWidget* parent) : QAbstractScrollArea(parent), FLines{{}}, FAdvances(DrawingFont())
{
    setFocusPolicy(Qt::StrongFocus);
    // Input methods are kept on: Qt offers no switch to a named one per control.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Goes before LayOut, which divides by the row height set here.
    ApplyFont();
    LayOut();
}

void TTextCanvas::SetText(const QString& text)
{
    // Everything is worked out before anything is replaced: running out of memory on the way
    // leaves the old text with its own lines and rows.
    std::vector<TSpan> lines = kelvo::window::SplitLines(text);
    // Measured and wrapped from the local text and lines, since the members still describe the old
    // text at this point.
    kelvo::window::TLineWidths widths = kelvo::window::MeasureLines(text, lines, FAdvances);
    const qreal wrapWidth = WrapWidth();
    std::vector<TSpan> wrappedRows = WrappedRows(text, lines, wrapWidth);
    FText = text;
    FLines = std::move(lines);
    FWidths = std::move(widths);
    FWrapWidth = wrapWidth;
    FWrappedRows = std::move(wrappedRows);
    // The old offsets mean nothing in the new text, and ending a drag in progress keeps the next
    // mouse move from selecting in it.
    FSelection = {};
    FSelecting = false;
    // Needs the new text, lines and rows in place: a scroll bar that appears or goes resizes the
    // viewport, and resizeEvent may then wrap the text again from the members.
    UpdateScrollBars();
    viewport()->update();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void TTextCanvas::SetWordWrap(bool on)
{
    if (on == FWordWrap)
        return;
    // Read while the old rows still apply. A row number would point elsewhere after the switch,
    // but the offset of the top row's first character can be found again in the new rows.
    const qsizetype top = TopOffset();
    FWordWrap = on;
    LayOut();
    ScrollToOffset(top);
}

void TTextCanvas::SelectAll()
{
    FSelection = {0, FText.size()};
    viewport()->update();
}

void TTextCanvas::Copy() const
{
    if (FSelection.Start() != FSelection.End())
        QGuiApplication::clipboard()->setText(SelectedText());
}

QString TTextCanvas::SelectedText() const
{
    // Line ends are unified only in the copy, because selection offsets count the code units of
    // FText as it is stored, CR LF as two.
    return WithLineFeeds(FText.mid(FSelection.Start(), FSelection.End() - FSelection.Start()));
}

QRect TTextCanvas::RowRect(qsizetype row) const
{
    // With rows 20 pixels high and the bar at 3, row 5 has its top at 4 + 2 * 20 = 44. Rows above
    // the top one get a negative top.
    return {0, int(Pad + (row - verticalScrollBar()->value()) * FRowHeight), viewport()->width(), FRowHeight};
}

QFont TTextCanvas::DrawingFont() const
{
    // Without kerning the drawn runs keep the summed widths of their code points.
    QFont drawing = font();
    drawing.setKerning(false);
    return drawing;
}

// Leaves the wrapped rows as they were, broken by the old advances, so LayOut has to follow. The
// cache is replaced before the lines are measured with it.
void TTextCanvas::ApplyFont()
{
    FAdvances = TAdvanceCache(DrawingFont());
    const QFontMetrics metrics(DrawingFont());
    // At least 1, as UpdateScrollBars and OffsetAt divide by it.
    FRowHeight = std::max(1, metrics.lineSpacing());
    FAscent = metrics.ascent();
    FWidths = kelvo::window::MeasureLines(FText, FLines, FAdvances);
}

qreal TTextCanvas::WrapWidth() const { return std::max(1, viewport()->width() - 2 * Pad); }

// Text and lines are parameters so that SetText can wrap a new text before it replaces the old
// one. Without wrapping the result is empty and FLines serve as the rows.
std::vector<TSpan> TTextCanvas::WrappedRows(const QString& text, const std::vector<TSpan>& lines, qreal width)
{
    return FWordWrap ? kelvo::window::WrapLines(text, lines, width, FAdvances) : std::vector<TSpan>{};
}

// Breaks the rows again when wrapping and fits the scroll bars to them.
void TTextCanvas::LayOut()
{
    FWrapWidth = WrapWidth();
    FWrappedRows = WrappedRows(FText, FLines, FWrapWidth);
    UpdateScrollBars();
    viewport()->update();
}

void TTextCanvas::UpdateScrollBars()
{
    // Counts whole rows only: a height of 204 with 20-pixel rows gives 10, so 25 rows make the
    // range 0 to 15 and the last row can be scrolled fully into view.
    const int visibleRows = std::max(1, (viewport()->height() - Pad) / FRowHeight);
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int(std::max<qsizetype>(0, RowCount() - visibleRows)));
    vertical->setPageStep(visibleRows);
    vertical->setSingleStep(1);

    setHorizontalScrollBarPolicy(FWordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Clamped so that a line beyond any real width cannot overflow the range.
    const qreal widest = std::min<qreal>(FWidths.widest, std::numeric_limits<int>::max() / 2);
    // The padding counts on both sides: a widest line of 1000.2 gives 1001 + 8 = 1009, and in a
    // viewport 400 wide the range ends at 609.
    const int contentWidth = FWordWrap ? 0 : qCeil(widest) + 2 * Pad;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, 2 * fontMetrics().averageCharWidth()));
}

qsizetype TTextCanvas::TopOffset() const { return Rows()[verticalScrollBar()->value()].start; }

void TTextCanvas::ScrollToOffset(qsizetype offset)
{
    const auto& rows = Rows();
    // Finds the first row starting after offset; the one before it holds the offset. With rows
    // starting at 0, 10 and 20, offset 15 finds the third and scrolls to the second.
    const auto after = std::upper_bound(rows.begin(), rows.end(), offset,
                                        [](qsizetype offset, const TSpan& row) { return offset < row.start; });
    verticalScrollBar()->setValue(int(std::max<qsizetype>(0, after - rows.begin() - 1)));
}

bool TTextCanvas::event(QEvent* event)
{
    // Copy and Select All belong to the view even where a window shortcut uses the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Once the override is accepted, Qt sends the key as an ordinary key press, and
            // keyPressEvent does the copying or selecting.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TTextCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(DrawingFont());
    // The selection itself survives the loss of focus and is only not painted, which is why both
    // focus handlers repaint.
    const bool showSelection = hasFocus() && FSelection.Start() != FSelection.End();
    const auto& rows = Rows();
    for (qsizetype row = verticalScrollBar()->value(); row < RowCount() && RowRect(row).top() < viewport()->height(); ++row)
        PaintRow(painter, rows[row], RowRect(row).top(), showSelection);
}

// Draws the visible part of one row by runs, each at the x that the cached advances give.
void TTextCanvas::PaintRow(QPainter& painter, TSpan row, int top, bool showSelection)
{
    const qreal left = Pad - horizontalScrollBar()->value();
    // Row coordinates begin at the text's left edge. Scrolled by 100 in a viewport 300 wide, left
    // is -96 and the visible part runs from 96 to 396.
    const qreal visibleFrom = -left;
    const qreal visibleTo = viewport()->width() - left;
    // FWidths holds sums along whole lines, so its marks do not fit a wrapped row that begins
    // inside a line; such a row is walked from its start.
    const TMark mark = FWordWrap ? TMark{row.start, 0} : FWidths.StartBefore(row, visibleFrom);
    qsizetype i = mark.offset;
    qreal x = mark.x;
    // Skips code points that end at or before the visible edge; one that is cut by the edge is
    // still drawn.
    for (qreal advance; i < row.end && x + (advance = FAdvances.Advance(FText, i, x)) <= visibleFrom;) {
        x += advance;
        i += TAdvanceCache::Length(FText, i);
    }
    const int baseline = top + FAscent;
    const auto selectedAt = [&](qsizetype offset) { return showSelection && FSelection.Contains(offset); };
    while (i < row.end && x < visibleTo) {
        const qsizetype runStart = i;
        const qreal runX = x;
        const bool drawn = !TAdvanceCache::IsControl(FText[i].unicode());
        const bool selected = selectedAt(i);
        // A run takes at least one code point, so the outer loop always moves on. It ends where
        // the selection or the control character state changes, at MaxRun, or past the right edge.
        do {
            x += FAdvances.Advance(FText, i, x);
            i += TAdvanceCache::Length(FText, i);
        } while (i < row.end && x < visibleTo && i - runStart < MaxRun &&
                 TAdvanceCache::IsControl(FText[i].unicode()) != drawn && selectedAt(i) == selected);
        // Filled even for runs of control characters, which have a width but are not drawn, so
        // that they show as selected.
        if (selected)
            painter.fillRect(QRectF(left + runX, top, x - runX, FRowHeight),
                             palette().brush(QPalette::Active, QPalette::Highlight));
        if (drawn) {
            painter.setPen(palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(QPointF(left + runX, baseline), FText.mid(runStart, i - runStart));
        }
    }
}

void TTextCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A change of height alone keeps the row breaks and only needs new scroll ranges.
    if (FWordWrap && WrapWidth() != FWrapWidth) {
        const qsizetype top = TopOffset();
        LayOut();
        ScrollToOffset(top);
    } else {
        UpdateScrollBars();
    }
}

void TTextCanvas::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    ApplyFont();
    LayOut();
}

void TTextCanvas::scrollContentsBy(int, int) { viewport()->update(); }

void TTextCanvas::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (event->matches(QKeySequence::Copy))
        Copy();
    else if (!ScrollKey(event->key(), event->modifiers() & Qt::ControlModifier))
        event->ignore();
}

// Without a caret the moving keys move the view: Ctrl+Home and Ctrl+End to the top and the
// bottom, Home and End to the left and the right end.
bool TTextCanvas::ScrollKey(int key, bool control)
{
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    switch (key) {
    case Qt::Key_Up: vertical->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: vertical->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: vertical->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Left: horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Home: (control ? vertical : horizontal)->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: (control ? vertical : horizontal)->triggerAction(QAbstractSlider::SliderToMaximum); break;
    // Tells keyPressEvent to ignore the event, so that the key goes on to the parent widget.
    default: return false;
    }
    return true;
}

// The code point boundary nearest to point, on the row under it.
qsizetype TTextCanvas::OffsetAt(const QPoint& point)
{
    const auto& rows = Rows();
    // Rounds down instead of towards zero: with 20-pixel rows, y = -5 gives -9 / 20 and so -1, the
    // row above the top one. Points beyond the text take the first or last row.
    const qsizetype row = std::clamp<qsizetype>(
        verticalScrollBar()->value() + qFloor(qreal(point.y() - Pad) / FRowHeight), 0, qsizetype(rows.size()) - 1);
    const TSpan span = rows[row];
    const qreal target = point.x() - Pad + horizontalScrollBar()->value();
    const TMark mark = FWordWrap ? TMark{span.start, 0} : FWidths.StartBefore(span, target);
    qreal x = mark.x;
    for (qsizetype i = mark.offset; i < span.end; i += TAdvanceCache::Length(FText, i)) {
        const qreal advance = FAdvances.Advance(FText, i, x);
        // The middle of a character divides its two sides: for one from 20 to 30, a target of 24
        // gives the offset before it and 25 the offset after it.
        if (x + advance / 2 > target)
            return i;
        x += advance;
    }
    return span.end;
}

void TTextCanvas::SelectTo(const QPoint& point)
{
    FSelection.position = OffsetAt(point);
    viewport()->update();
}

void TTextCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // With Shift the anchor stays, so the click extends the existing selection.
    if (!(event->modifiers() & Qt::ShiftModifier))
        FSelection.anchor = OffsetAt(event->position().toPoint());
    FSelecting = true;
    SelectTo(event->position().toPoint());
}

// Dragging past an edge scrolls that way, one step per move.
void TTextCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!FSelecting)
        return;
    const QPoint point = event->position().toPoint();
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (point.x() < 0)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.x() >= viewport()->width())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Comes after the scrolling, as OffsetAt reads the bars, so the selection reaches the text
    // just brought into view.
    SelectTo(point);
}

void TTextCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FSelecting)
        return;
    FSelecting = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only platforms with a separate mouse selection, such as X11, take this; the ordinary
    // clipboard changes through Copy alone. An empty selection leaves the earlier content there.
    if (clipboard->supportsSelection() && FSelection.Start() != FSelection.End())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TTextCanvas::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TTextCanvas::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
