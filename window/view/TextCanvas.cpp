#include "view/TextCanvas.h"

#include "TextEncoding.h"
#include "view/PrimarySelection.h"
#include "view/ViewAccessibility.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <limits>

using kelvo::window::TLineLayout;
using kelvo::window::TMark;
using kelvo::window::TSpan;

namespace {

constexpr int Pad = 4;            // room between the frame and the text
constexpr qsizetype MaxRun = 256; // code units drawn by one call, so that drawn places follow the sums
// Up to this size every line is laid out at once, so the scroll bars are exact from the start.
constexpr qsizetype ExactBytes = 256 * 1024;
// Beyond it, with wrap, the estimated scroll unit where a line starts is kept for every this
// many lines and worked out from the line index in between.
constexpr qsizetype UnitStride = 64;
constexpr int CaretWidth = 1;
// The horizontal scroll bar's units, at most; a wider line makes each unit more than a pixel.
constexpr qreal MaxBarUnits = std::numeric_limits<int>::max() / 2;

int ClampedToInt(qsizetype value)
{
    return int(std::min<qsizetype>(value, std::numeric_limits<int>::max() / 2));
}

} // namespace

TTextCanvas::TTextCanvas(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Input methods are kept on: Qt offers no switch to a named one per control.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FLayouts.Reset(FBytes, {}, &FLines);
    FOffsets.Reset(&FLayouts, &FLines);
    kelvo::window::InstallViewAccessibility();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TTextCanvas::FollowVerticalBar);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TTextCanvas::StepVertically);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TTextCanvas::FollowHorizontalBar);
    ApplyFont();
    LayOut();
}

void TTextCanvas::SetText(
    QByteArrayView bytes, kelvo::documents::TTextEncoding encoding, kelvo::window::TLineIndex lines)
{
    const QString removed = kelvo::window::ReportedText(*this);
    kelvo::window::WithdrawSelection(*this);
    FBytes = bytes;
    FLines = std::move(lines);
    FLayouts.Reset(FBytes, encoding, &FLines);
    FOffsets.Reset(&FLayouts, &FLines);
    FWidest = 0;
    FTop = {};
    FAnchor = FCaret = {};
    FCaretX = -1;
    FSelecting = false;
    EstimateUnits();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    SetLeft(0);
    viewport()->update();
    kelvo::window::ReportTextReplaced(*this, removed);
}

void TTextCanvas::SetWordWrap(bool on)
{
    if (on == FWordWrap)
        return;
    FWordWrap = on;
    LayOut();
}

void TTextCanvas::SelectAll()
{
    FAnchor = {};
    FCaret = End();
    viewport()->update();
    kelvo::window::ReportSelectionChanged(*this);
}

void TTextCanvas::Copy() const
{
    if (FAnchor != FCaret)
        QGuiApplication::clipboard()->setText(SelectedText());
}

TTextPos TTextCanvas::End() const
{
    const qsizetype last = LineCount() - 1;
    return {last, LaidOut(last)->text.Size()};
}

// Laid out first as far as showing the end needs (every row with wrap, every width without), so
// that a huge last line is decoded once, not once to count its units and again to show its end.
TTextPos TTextCanvas::EndLaidOut() const
{
    const std::shared_ptr<const TLineLayout> last = LaidOut(LineCount() - 1);
    if (FWordWrap)
        last->RowCount();
    else
        last->Width();
    return End();
}

QString TTextCanvas::TextBetween(TTextPos start, TTextPos end) const
{
    if (start.line == end.line)
        return LineText(start.line, start.column, end.column - start.column);
    QString text = LineText(start.line, start.column, std::numeric_limits<qsizetype>::max());
    for (qsizetype line = start.line + 1; line < end.line; ++line)
        text += u'\n' + Line(line);
    return text + u'\n' + LineText(end.line, 0, end.column);
}

QString TTextCanvas::LineText(qsizetype line, qsizetype from, qsizetype count) const
{
    return LaidOut(line)->text.Mid(from, count);
}

qsizetype TTextCanvas::RowCount() const
{
    qsizetype rows = 0;
    for (qsizetype line = 0; line < LineCount(); ++line)
        rows += FLayouts.RowCount(line);
    return rows;
}

QString TTextCanvas::Row(qsizetype row) const
{
    qsizetype line = 0;
    for (qsizetype rows; row >= (rows = FLayouts.RowCount(line)); ++line)
        row -= rows;
    const std::shared_ptr<const TLineLayout> layout = LaidOut(line);
    const TSpan span = layout->Row(row);
    return layout->text.Mid(span.start, span.end - span.start);
}

void TTextCanvas::Select(TTextPos anchor, TTextPos caret)
{
    FAnchor = anchor;
    MoveCaret(caret, true);
}

TSpan TTextCanvas::RowSpan(TTextPos place) const
{
    const std::shared_ptr<const TLineLayout> layout = LaidOut(place.line);
    return layout->Row(layout->RowOf(place.column));
}

void TTextCanvas::ShowPlace(TTextPos place)
{
    ScrollToRow(RowOf(place));
    if (FWordWrap)
        return;
    const std::shared_ptr<const TLineLayout> layout = LaidOut(place.line);
    const qreal x = XOf(*layout, layout->RowStart(layout->RowOf(place.column)), place.column);
    FWidest = std::max(FWidest, layout->MeasuredWidth());
    if (qCeil(FWidest) + 2 * Pad - viewport()->width() > MaxLeft())
        UpdateScrollBars();
    ScrollToX(x);
}

QRect TTextCanvas::RowRect(int shownRow) const
{
    return {0, Pad + shownRow * FRowHeight, viewport()->width(), FRowHeight};
}

QRect TTextCanvas::CharacterRect(TTextPos place) const
{
    const TRowPos row = RowOf(place);
    TRowPos shown = FTop;
    int index = 0;
    for (const int rows = VisibleRows(); shown < row && index <= rows; ++index)
        shown = Moved(shown, 1);
    if (shown != row || RowRect(index).top() >= viewport()->height())
        return {};
    const std::shared_ptr<const TLineLayout> layout = LaidOut(place.line);
    const qreal x = XOf(*layout, layout->RowStart(row.row), place.column);
    const qreal width
        = layout->EndsRow(row.row, place.column) ? 0 : FLayouts.Advances().Advance(layout->text, place.column, x);
    const qreal left = Pad - FLeft;
    return QRectF(left + x, RowRect(index).top(), std::max<qreal>(width, CaretWidth), FRowHeight).toAlignedRect();
}

TTextPos TTextCanvas::PlaceAt(const QPoint& point) const
{
    const TRowPos row = Moved(FTop, qFloor(qreal(point.y() - Pad) / FRowHeight));
    const std::shared_ptr<const TLineLayout> layout = LaidOut(row.line);
    return {row.line, ColumnAt(*layout, row.row, point.x() - Pad + FLeft)};
}

QFont TTextCanvas::DrawingFont() const
{
    // Without kerning the drawn runs keep the summed widths of their code points.
    QFont drawing = font();
    drawing.setKerning(false);
    return drawing;
}

void TTextCanvas::ApplyFont()
{
    FLayouts.SetFont(DrawingFont());
    const QFontMetrics metrics(DrawingFont());
    FRowHeight = std::max(1, metrics.lineSpacing());
    FAscent = metrics.ascent();
    FWidest = 0;
}

qreal TTextCanvas::WrapWidth() const
{
    return std::max(1, viewport()->width() - 2 * Pad);
}

int TTextCanvas::VisibleRows() const
{
    return std::max(1, (viewport()->height() - Pad) / FRowHeight);
}

void TTextCanvas::LayOut()
{
    const std::shared_ptr<const TLineLayout> top = LaidOut(FTop.line);
    const TTextPos topPlace{FTop.line, top->HasRow(FTop.row) ? top->RowStart(FTop.row) : 0};
    FWrapWidth = FWordWrap ? WrapWidth() : 0;
    FLayouts.SetWrapWidth(FWrapWidth);
    EstimateUnits();
    UpdateScrollBars();
    SetTop(RowOf(topPlace));
    viewport()->update();
}

// With wrap, the scroll unit where each line starts: its real rows for a small text, else as
// many rows as its bytes would fill at the font's average width.
void TTextCanvas::EstimateUnits()
{
    const bool exact = FBytes.size() <= ExactBytes;
    if (exact && !FWordWrap)
        for (qsizetype line = 0; line < LineCount(); ++line)
            FWidest = std::max(FWidest, LaidOut(line)->Width());
    FUnits.clear();
    FTotalUnits = 0;
    if (!FWordWrap)
        return;
    FRowsPerByte = QFontMetricsF(DrawingFont()).averageCharWidth() / FWrapWidth;
    FUnitStride = exact ? 1 : UnitStride;
    FUnits.reserve(LineCount() / FUnitStride + 1);
    int unit = 0;
    for (qsizetype line = 0; line < LineCount(); ++line) {
        if (line % FUnitStride == 0)
            FUnits.push_back(unit);
        unit = ClampedToInt(unit + (exact ? FLayouts.RowCount(line) : EstimatedRows(line)));
    }
    FTotalUnits = unit;
}

qsizetype TTextCanvas::EstimatedRows(qsizetype line) const
{
    return std::max<qsizetype>(1, qCeil(FLines.BytesWithBreak(line) * FRowsPerByte));
}

// With wrap, the scroll unit where line starts; the total after the last line.
int TTextCanvas::LineUnit(qsizetype line) const
{
    if (line == LineCount())
        return FTotalUnits;
    int unit = FUnits[line / FUnitStride];
    // Units beyond what the scroll bar counts are of no use, so they stop growing there.
    for (qsizetype before = line / FUnitStride * FUnitStride; before < line; ++before)
        unit = ClampedToInt(unit + EstimatedRows(before));
    return unit;
}

void TTextCanvas::UpdateScrollBars()
{
    const int visibleRows = VisibleRows();
    const qsizetype units = FWordWrap ? FTotalUnits : LineCount();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, ClampedToInt(std::max<qsizetype>(0, units - visibleRows)));
    vertical->setPageStep(visibleRows);
    vertical->setSingleStep(1);

    setHorizontalScrollBarPolicy(FWordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const TSpan longest = FLines.Line(FLines.Longest());
    const qreal estimated
        = FBytes.size() <= ExactBytes ? 0 : qreal(longest.end - longest.start) * fontMetrics().averageCharWidth();
    const qreal contentWidth = FWordWrap ? 0 : std::ceil(std::max(FWidest, estimated)) + 2 * Pad;
    const qreal range = std::max<qreal>(0, contentWidth - viewport()->width());
    const qreal left = FLeft;
    FXPerUnit = std::max<qreal>(1, std::ceil(range / MaxBarUnits));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, qCeil(range / FXPerUnit));
    horizontal->setPageStep(std::max(1, qFloor(viewport()->width() / FXPerUnit)));
    horizontal->setSingleStep(std::max(1, qFloor(2 * fontMetrics().averageCharWidth() / FXPerUnit)));
    SetLeft(left);
}

qreal TTextCanvas::MaxLeft() const
{
    return horizontalScrollBar()->maximum() * FXPerUnit;
}

void TTextCanvas::SetLeft(qreal left)
{
    left = std::clamp<qreal>(left, 0, MaxLeft());
    if (left != FLeft)
        viewport()->update();
    FLeft = left;
    horizontalScrollBar()->setValue(qRound(FLeft / FXPerUnit));
}

// A move of the bar itself (a drag, a step, a click in its groove); one that only follows
// FLeft leaves it as it is.
void TTextCanvas::FollowHorizontalBar(int value)
{
    if (value != qRound(FLeft / FXPerUnit))
        FLeft = std::min(value * FXPerUnit, MaxLeft());
}

void TTextCanvas::FollowVerticalBar(int value)
{
    if (value != Unit(FTop))
        SetTop(RowAtUnit(value));
}

// Steps of the scroll bar move by real rows, which the estimated units need not follow.
void TTextCanvas::StepVertically(int action)
{
    qsizetype by = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        by = 1;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        by = -1;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        by = VisibleRows();
        break;
    case QAbstractSlider::SliderPageStepSub:
        by = -VisibleRows();
        break;
    default:
        return;
    }
    FTop = ClampedTop(Moved(FTop, by));
    verticalScrollBar()->setSliderPosition(Unit(FTop));
    viewport()->update();
}

TTextCanvas::TRowPos TTextCanvas::RowOf(TTextPos place) const
{
    return {place.line, FWordWrap ? LaidOut(place.line)->RowOf(place.column) : 0};
}

TTextCanvas::TRowPos TTextCanvas::LastRow() const
{
    const qsizetype last = LineCount() - 1;
    return {last, FLayouts.RowCount(last) - 1};
}

// The row by rows after (or before) row, stopping at either end of the text.
TTextCanvas::TRowPos TTextCanvas::Moved(TRowPos row, qsizetype by) const
{
    for (; by > 0; --by) {
        if (FLayouts.HasRow(row.line, row.row + 1))
            ++row.row;
        else if (row.line + 1 < LineCount())
            row = {row.line + 1, 0};
        else
            break;
    }
    for (; by < 0; ++by) {
        if (row.row > 0)
            --row.row;
        else if (row.line > 0)
            row = {row.line - 1, FLayouts.RowCount(row.line - 1) - 1};
        else
            break;
    }
    return row;
}

// The top row that shows the last row at the bottom.
TTextCanvas::TRowPos TTextCanvas::LastTop() const
{
    return Moved(LastRow(), 1 - VisibleRows());
}

// How many rows follow row, counted no further than limit, so that only rows near it are found.
qsizetype TTextCanvas::RowsBelow(TRowPos row, qsizetype limit) const
{
    qsizetype rows = 0;
    for (TRowPos next; rows < limit && (next = Moved(row, 1)) != row; ++rows)
        row = next;
    return rows;
}

// top, or the top of the last page when top would show less than a page.
TTextCanvas::TRowPos TTextCanvas::ClampedTop(TRowPos top) const
{
    const qsizetype page = VisibleRows() - 1;
    const qsizetype below = RowsBelow(top, page);
    return below == page ? top : Moved(top, below - page);
}

bool TTextCanvas::ShowsTheEnd(TRowPos top) const
{
    return RowsBelow(top, VisibleRows()) < VisibleRows();
}

int TTextCanvas::Unit(TRowPos row) const
{
    const int maximum = verticalScrollBar()->maximum();
    if (ShowsTheEnd(row))
        return maximum;
    if (!FWordWrap)
        return std::min(ClampedToInt(row.line), maximum);
    const qsizetype first = LineUnit(row.line);
    return std::min(ClampedToInt(first + std::min<qsizetype>(row.row, LineUnit(row.line + 1) - first - 1)), maximum);
}

TTextCanvas::TRowPos TTextCanvas::RowAtUnit(int unit) const
{
    if (unit >= verticalScrollBar()->maximum())
        return LastTop();
    if (!FWordWrap)
        return {std::min<qsizetype>(unit, LineCount() - 1), 0};
    // The last line that starts at or before unit: its stretch of lines, then the line in it.
    const qsizetype stretch = std::upper_bound(FUnits.begin(), FUnits.end(), unit) - FUnits.begin() - 1;
    qsizetype line = stretch * FUnitStride;
    int start = FUnits[stretch];
    for (const qsizetype end = std::min(LineCount(), line + FUnitStride); line + 1 < end; ++line) {
        const int next = ClampedToInt(start + EstimatedRows(line));
        if (next > unit)
            break;
        start = next;
    }
    const qsizetype row = unit - start;
    return {line, FLayouts.HasRow(line, row) ? row : FLayouts.RowCount(line) - 1};
}

void TTextCanvas::SetTop(TRowPos top)
{
    FTop = ClampedTop(top);
    verticalScrollBar()->setValue(Unit(FTop));
    viewport()->update();
}

void TTextCanvas::ScrollToRow(TRowPos row)
{
    if (row < FTop)
        SetTop(row);
    else if (row > Moved(FTop, VisibleRows() - 1))
        SetTop(Moved(row, 1 - VisibleRows()));
}

void TTextCanvas::ScrollToX(qreal x)
{
    const int shown = viewport()->width() - 2 * Pad - CaretWidth;
    if (x < FLeft)
        SetLeft(std::floor(x) - shown / 4);
    else if (x > FLeft + shown)
        SetLeft(std::ceil(x) - shown + shown / 4);
}

std::shared_ptr<const TLineLayout> TTextCanvas::LaidOut(qsizetype line) const
{
    std::shared_ptr<const TLineLayout> layout = FLayouts.Layout(line);
    FWidest = std::max(FWidest, layout->MeasuredWidth());
    return layout;
}

// The x of column from the start of its row, which starts at rowStart (of its line without wrap).
qreal TTextCanvas::XOf(const TLineLayout& layout, qsizetype rowStart, qsizetype column) const
{
    const TMark mark = FWordWrap ? TMark{rowStart, 0} : layout.MarkBefore(column);
    qreal x = mark.x;
    for (qsizetype i = mark.offset; i < column; i += TAdvanceCache::Length(layout.text, i))
        x += FLayouts.Advances().Advance(layout.text, i, x);
    return x;
}

// The code point boundary in the row nearest to x.
qsizetype TTextCanvas::ColumnAt(const TLineLayout& layout, qsizetype row, qreal x) const
{
    const TMark mark = FWordWrap ? TMark{layout.RowStart(row), 0} : layout.StartBefore(x);
    qreal at = mark.x;
    qsizetype i = mark.offset;
    for (; !layout.EndsRow(row, i); i += TAdvanceCache::Length(layout.text, i)) {
        const qreal advance = FLayouts.Advances().Advance(layout.text, i, at);
        if (at + advance / 2 > x)
            return i;
        at += advance;
    }
    return i;
}

bool TTextCanvas::event(QEvent* event)
{
    // Copy and Select All belong to the view even where a window shortcut uses the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TTextCanvas::paintEvent(QPaintEvent*)
{
    const qreal rangeWidest = FWidest;
    QPainter painter(viewport());
    painter.setFont(DrawingFont());
    const bool showSelection = hasFocus() && FAnchor != FCaret;
    TRowPos row = FTop;
    for (int shown = 0; RowRect(shown).top() < viewport()->height(); ++shown) {
        PaintRow(painter, *LaidOut(row.line), row, RowRect(shown).top(), showSelection);
        const TRowPos next = Moved(row, 1);
        if (next == row)
            break;
        row = next;
    }
    if (hasFocus())
        PaintCaret(painter);
    // A line wider than the estimate widens the horizontal range once it has been seen.
    if (FWidest > rangeWidest && !FWordWrap)
        UpdateScrollBars();
}

// Draws the visible part of one row by runs, each at the x that the cached advances give.
void TTextCanvas::PaintRow(QPainter& painter, const TLineLayout& layout, TRowPos rowPos, int top, bool showSelection)
{
    const kelvo::window::TLineText& text = layout.text;
    TAdvanceCache& advances = FLayouts.Advances();
    const qsizetype row = rowPos.row;
    const auto rowEnds = [&](qsizetype column) { return layout.EndsRow(row, column); };
    const qreal left = Pad - FLeft;
    const qreal visibleFrom = -left;
    const qreal visibleTo = viewport()->width() - left;
    const TMark mark = FWordWrap ? TMark{layout.RowStart(row), 0} : layout.StartBefore(visibleFrom);
    qsizetype i = mark.offset;
    qreal x = mark.x;
    for (qreal advance; !rowEnds(i) && x + (advance = advances.Advance(text, i, x)) <= visibleFrom;) {
        x += advance;
        i += TAdvanceCache::Length(text, i);
    }
    const TTextPos from = SelectionStart();
    const TTextPos to = SelectionEnd();
    const auto selectedAt = [&](qsizetype column) {
        const TTextPos place{rowPos.line, column};
        return showSelection && place >= from && place < to;
    };
    const int baseline = top + FAscent;
    while (!rowEnds(i) && x < visibleTo) {
        const qsizetype runStart = i;
        const qreal runX = x;
        const bool drawn = !TAdvanceCache::IsControl(text[i].unicode());
        const bool selected = selectedAt(i);
        do {
            x += advances.Advance(text, i, x);
            i += TAdvanceCache::Length(text, i);
        } while (!rowEnds(i) && x < visibleTo && i - runStart < MaxRun
            && TAdvanceCache::IsControl(text[i].unicode()) != drawn && selectedAt(i) == selected);
        if (selected)
            painter.fillRect(
                QRectF(left + runX, top, x - runX, FRowHeight), palette().brush(QPalette::Active, QPalette::Highlight));
        if (drawn) {
            painter.setPen(palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(QPointF(left + runX, baseline), text.Mid(runStart, i - runStart));
        }
    }
    // The line break after a selected line shows as a little selected room.
    if (showSelection && x < visibleTo && !text.Has(i) && selectedAt(i))
        painter.fillRect(QRectF(left + x, top, fontMetrics().averageCharWidth(), FRowHeight),
            palette().brush(QPalette::Active, QPalette::Highlight));
    FWidest = std::max(FWidest, layout.MeasuredWidth());
}

// A still caret: the program runs no timers, so it does not blink.
void TTextCanvas::PaintCaret(QPainter& painter)
{
    const QRect character = CharacterRect(FCaret);
    if (!character.isEmpty())
        painter.fillRect(QRect(character.left(), character.top(), CaretWidth, character.height()),
            palette().color(QPalette::Active, QPalette::Text));
}

void TTextCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (FWordWrap && WrapWidth() != FWrapWidth) {
        LayOut();
    } else {
        UpdateScrollBars();
        SetTop(FTop);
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

void TTextCanvas::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TTextCanvas::keyPressEvent(QKeyEvent* event)
{
    const TTextPos start = SelectionStart();
    const TTextPos end = SelectionEnd();
    if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (event->matches(QKeySequence::Copy))
        Copy();
    else if (!MoveKey(*event))
        event->ignore();
    if (SelectionStart() != start || SelectionEnd() != end)
        kelvo::window::OfferSelection(*this);
}

// The moving keys move the caret, by code points, rows, pages, to either end of the row
// (Home, End) or of the text (with Ctrl); with Shift the selection follows. The view follows
// the caret.
bool TTextCanvas::MoveKey(const QKeyEvent& event)
{
    const bool control = event.modifiers() & Qt::ControlModifier;
    const bool extend = event.modifiers() & Qt::ShiftModifier;
    const std::shared_ptr<const TLineLayout> layout = LaidOut(FCaret.line);
    const qsizetype row = layout->RowOf(FCaret.column);
    switch (event.key()) {
    case Qt::Key_Left:
        MoveCaret(Beside(FCaret, false), extend);
        break;
    case Qt::Key_Right:
        MoveCaret(Beside(FCaret, true), extend);
        break;
    case Qt::Key_Up:
        MoveCaret(RowsAway(FCaret, -1), extend, true);
        break;
    case Qt::Key_Down:
        MoveCaret(RowsAway(FCaret, 1), extend, true);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const qsizetype page = event.key() == Qt::Key_PageDown ? VisibleRows() : -VisibleRows();
        SetTop(Moved(FTop, page));
        MoveCaret(RowsAway(FCaret, page), extend, true);
        break;
    }
    case Qt::Key_Home:
        MoveCaret(control ? TTextPos{} : TTextPos{FCaret.line, layout->RowStart(row)}, extend);
        break;
    case Qt::Key_End: {
        // The end of a wrapped row is the start of the next; End stops before its last code point.
        const TTextPos rowEnd{FCaret.line, layout->Row(row).end};
        MoveCaret(control ? EndLaidOut() : layout->HasRow(row + 1) ? Beside(rowEnd, false) : rowEnd, extend);
        break;
    }
    default:
        return false;
    }
    return true;
}

TTextPos TTextCanvas::Beside(TTextPos place, bool forward) const
{
    const std::shared_ptr<const TLineLayout> layout = LaidOut(place.line);
    const kelvo::window::TLineText& text = layout->text;
    if (forward) {
        if (text.Has(place.column))
            return {place.line, place.column + TAdvanceCache::Length(text, place.column)};
        return place.line + 1 < LineCount() ? TTextPos{place.line + 1, 0} : place;
    }
    if (place.column > 0) {
        const bool pair
            = place.column >= 2 && text[place.column - 1].isLowSurrogate() && text[place.column - 2].isHighSurrogate();
        return {place.line, place.column - (pair ? 2 : 1)};
    }
    return place.line > 0 ? TTextPos{place.line - 1, LaidOut(place.line - 1)->text.Size()} : place;
}

// The place rows above or below place, as near to the kept x as the row allows.
TTextPos TTextCanvas::RowsAway(TTextPos place, qsizetype rows)
{
    const TRowPos from = RowOf(place);
    if (FCaretX < 0) {
        const std::shared_ptr<const TLineLayout> layout = LaidOut(place.line);
        FCaretX = XOf(*layout, layout->RowStart(from.row), place.column);
    }
    const TRowPos to = Moved(from, rows);
    const std::shared_ptr<const TLineLayout> layout = LaidOut(to.line);
    return {to.line, ColumnAt(*layout, to.row, FCaretX)};
}

void TTextCanvas::MoveCaret(TTextPos place, bool extend, bool keepX)
{
    const TTextPos oldAnchor = FAnchor;
    const TTextPos oldCaret = FCaret;
    FCaret = place;
    if (!extend)
        FAnchor = place;
    if (!keepX)
        FCaretX = -1;
    ShowPlace(FCaret);
    viewport()->update();
    if (FCaret != oldCaret)
        kelvo::window::ReportCaretMoved(*this);
    if (FAnchor != FCaret || oldAnchor != oldCaret)
        kelvo::window::ReportSelectionChanged(*this);
}

void TTextCanvas::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (delta.y() == 0 || event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    FWheelRows += -delta.y() / 120.0 * QApplication::wheelScrollLines();
    const qsizetype rows = qsizetype(FWheelRows);
    FWheelRows -= rows;
    SetTop(Moved(FTop, rows));
    event->accept();
}

void TTextCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FSelecting = true;
    MoveCaret(PlaceAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

// Dragging past an edge scrolls that way, one step per move.
void TTextCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!FSelecting)
        return;
    const QPoint point = event->position().toPoint();
    if (point.y() < 0)
        SetTop(Moved(FTop, -1));
    else if (point.y() >= viewport()->height())
        SetTop(Moved(FTop, 1));
    if (point.x() < 0)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.x() >= viewport()->width())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const QPoint inside(
        std::clamp(point.x(), 0, viewport()->width() - 1), std::clamp(point.y(), 0, viewport()->height() - 1));
    MoveCaret(PlaceAt(inside), true);
}

void TTextCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FSelecting)
        return;
    FSelecting = false;
    kelvo::window::OfferSelection(*this);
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

// A hidden view (the other page) keeps no decoded lines: a huge line takes twice its bytes.
void TTextCanvas::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    FLayouts.Forget();
}
