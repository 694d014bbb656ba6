#pragma once
// TTextCanvas: a read-only view of a document's bytes that decodes, measures and breaks into
// rows only the lines it shows or visits, so that a huge text, even one single line, shows
// and scrolls at once. Widths come from cached advances of single code points.
//
// The vertical scroll bar counts lines without wrap. With wrap it counts rows, estimated from
// each line's bytes (exact for a small text); a line's real rows are found when it is
// reached, and moving by rows follows them, so every row can be reached.

#include "view/AdvanceCache.h"
#include "view/TextRows.h"

#include <QAbstractScrollArea>
#include <QString>

#include <algorithm>
#include <compare>
#include <vector>

// A place in the text: a line and a code unit of its decoded text.
struct TTextPos {
    qsizetype line = 0;
    qsizetype column = 0;
    auto operator<=>(const TTextPos&) const = default;
};

class TTextCanvas : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TTextCanvas(QWidget* parent = nullptr);

    // Replaces the text, drops the selection, puts the caret at the start and scrolls there.
    // The bytes are not copied: they must stay until the next SetText.
    void SetText(QByteArrayView bytes, kelvo::documents::TTextEncoding encoding, kelvo::window::TLineIndex lines);
    // With wrap on, rows break at the view's width and there is no horizontal scrolling.
    void SetWordWrap(bool on);
    bool WordWrap() const { return FWordWrap; }

    void SelectAll();
    // Puts the selected text on the clipboard, every line break as LF.
    void Copy() const;

    qsizetype LineCount() const { return FLines.Count(); }
    // A line's decoded text.
    QString Line(qsizetype line) const { return FLayouts.Text(line); }
    // count code units of a line's text from from, fewer where it ends first; a huge line is
    // decoded only there.
    QString LineText(qsizetype line, qsizetype from, qsizetype count) const;
    TTextPos End() const;
    // The text from start to end, a LF for every line break.
    QString TextBetween(TTextPos start, TTextPos end) const;

    // The code point boundary next to place; a line's end and the next line's start are a line
    // break apart.
    TTextPos Beside(TTextPos place, bool forward) const;

    // The rows of the whole text; these lay out every line. Only the tests call them: they are
    // how a test sees where the lines wrap.
    qsizetype RowCount() const;
    QString Row(qsizetype row) const;

    // The caret is where the selection ends; the anchor where it began.
    TTextPos Caret() const { return FCaret; }
    TTextPos Anchor() const { return FAnchor; }
    TTextPos SelectionStart() const { return std::min(FAnchor, FCaret); }
    TTextPos SelectionEnd() const { return std::max(FAnchor, FCaret); }
    QString SelectedText() const { return TextBetween(SelectionStart(), SelectionEnd()); }
    // Selects from anchor to caret and scrolls the caret into view.
    void Select(TTextPos anchor, TTextPos caret);

    // The character offsets of the lines, a line break counting as one character.
    kelvo::window::TCharOffsets& Offsets() const { return FOffsets; }
    // The character offset of place among them.
    qsizetype CharOffset(TTextPos place) const { return FOffsets.LineStart(place.line) + place.column; }
    // The code units [start, end) of place's row in its line's text.
    kelvo::window::TSpan RowSpan(TTextPos place) const;
    // Scrolls so that place is in view.
    void ShowPlace(TTextPos place);

    // Where the row shown at that place from the top is drawn in the viewport.
    QRect RowRect(int shownRow) const;
    // Where the code point at place is drawn in the viewport; empty when not on screen.
    QRect CharacterRect(TTextPos place) const;
    // The code point boundary nearest to a point of the viewport, on the row under it.
    TTextPos PlaceAt(const QPoint& point) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A row of the text: a line and one of its rows.
    struct TRowPos {
        qsizetype line = 0;
        qsizetype row = 0;
        auto operator<=>(const TRowPos&) const = default;
    };

    QFont DrawingFont() const;
    void ApplyFont();
    qreal WrapWidth() const;
    int VisibleRows() const;
    // Lays the rows out again after a change of wrap, width or font, keeping the top line.
    void LayOut();
    void EstimateUnits();
    qsizetype EstimatedRows(qsizetype line) const;
    int LineUnit(qsizetype line) const;
    void UpdateScrollBars();
    void FollowVerticalBar(int value);
    qreal MaxLeft() const;
    void SetLeft(qreal left);
    void FollowHorizontalBar(int value);
    void StepVertically(int action);

    TTextPos EndLaidOut() const;
    TRowPos RowOf(TTextPos place) const;
    TRowPos LastRow() const;
    TRowPos Moved(TRowPos row, qsizetype by) const;
    TRowPos LastTop() const;
    qsizetype RowsBelow(TRowPos row, qsizetype limit) const;
    TRowPos ClampedTop(TRowPos top) const;
    bool ShowsTheEnd(TRowPos top) const;
    int Unit(TRowPos row) const;
    TRowPos RowAtUnit(int unit) const;
    void SetTop(TRowPos top);
    void ScrollToRow(TRowPos row);
    void ScrollToX(qreal x);

    std::shared_ptr<const kelvo::window::TLineLayout> LaidOut(qsizetype line) const;
    qreal XOf(const kelvo::window::TLineLayout& layout, qsizetype rowStart, qsizetype column) const;
    qsizetype ColumnAt(const kelvo::window::TLineLayout& layout, qsizetype row, qreal x) const;
    void PaintRow(
        QPainter& painter, const kelvo::window::TLineLayout& layout, TRowPos row, int top, bool showSelection);
    void PaintCaret(QPainter& painter);

    bool MoveKey(const QKeyEvent& event);
    TTextPos RowsAway(TTextPos place, qsizetype rows);
    void MoveCaret(TTextPos place, bool extend, bool keepX = false);
    void WidthMeasured(qreal width);

    QByteArrayView FBytes;
    kelvo::window::TLineIndex FLines;
    mutable kelvo::window::TLineLayouts FLayouts;
    int FRowHeight = 1;
    int FAscent = 0;
    bool FWordWrap = false;
    qreal FWrapWidth = 0;    // the width the rows are broken at
    std::vector<int> FUnits; // with wrap: the scroll unit where every FUnitStride-th line starts
    qsizetype FUnitStride = 1;
    int FTotalUnits = 0;
    qreal FRowsPerByte = 0;    // with wrap: the rows a byte is estimated to fill
    mutable qreal FWidest = 0; // the widest line measured so far
    TRowPos FTop;              // the first row shown
    qreal FLeft = 0;           // without wrap: the x from the text's left edge shown at the viewport's left
    qreal FXPerUnit = 1;       // the pixels of a unit of the horizontal scroll bar
    TTextPos FAnchor;
    TTextPos FCaret;
    qreal FCaretX = -1; // the x that moving up and down keeps, -1 for the caret's own
    bool FSelecting = false;
    qreal FWheelRows = 0; // wheel turns not yet a whole row
    mutable kelvo::window::TCharOffsets FOffsets;
};
