#pragma once
// TTextCanvas: a read-only view of plain text that draws only the rows in view, so that a
// huge text, even one single line, shows and scrolls at once. Widths come from cached
// advances of single code points; nothing lays out more than what is visible.

#include "AdvanceCache.h"
#include "TextRows.h"

#include <QAbstractScrollArea>
#include <QString>

#include <algorithm>
#include <vector>

class TTextCanvas : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TTextCanvas(QWidget* parent = nullptr);

    // Replaces the text, drops the selection and scrolls to the start.
    void SetText(const QString& text);
    // With wrap on, rows break at the view's width and there is no horizontal scrolling.
    void SetWordWrap(bool on);
    bool WordWrap() const { return FWordWrap; }

    void SelectAll();
    // Puts the selected text on the clipboard, every line break as LF.
    void Copy() const;

    qsizetype LineCount() const { return qsizetype(FLines.size()); }
    QString Line(qsizetype line) const { return Piece(FLines[line]); }
    qsizetype RowCount() const { return qsizetype(Rows().size()); }
    QString Row(qsizetype row) const { return Piece(Rows()[row]); }
    QString SelectedText() const;
    // Where a row is drawn in the viewport while the view starts at its current top row.
    QRect RowRect(qsizetype row) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct TSelection {
        qsizetype anchor = 0;
        qsizetype position = 0;
        qsizetype Start() const { return std::min(anchor, position); }
        qsizetype End() const { return std::max(anchor, position); }
        bool Contains(qsizetype offset) const { return offset >= Start() && offset < End(); }
    };

    const std::vector<kelvo::window::TSpan>& Rows() const { return FWordWrap ? FWrappedRows : FLines; }
    QString Piece(kelvo::window::TSpan span) const { return FText.mid(span.start, span.end - span.start); }
    qreal WrapWidth() const;
    // The rows of the lines broken at width while wrapping; none while not (the lines are the rows).
    std::vector<kelvo::window::TSpan> WrappedRows(const QString& text, const std::vector<kelvo::window::TSpan>& lines,
                                                  qreal width);
    QFont DrawingFont() const;
    void ApplyFont();
    void LayOut();
    void UpdateScrollBars();
    qsizetype TopOffset() const;
    void ScrollToOffset(qsizetype offset);
    void PaintRow(QPainter& painter, kelvo::window::TSpan row, int top, bool showSelection);
    qsizetype OffsetAt(const QPoint& point);
    void SelectTo(const QPoint& point);
    bool ScrollKey(int key, bool control);

    QString FText;
    std::vector<kelvo::window::TSpan> FLines;
    std::vector<kelvo::window::TSpan> FWrappedRows;
    kelvo::window::TLineWidths FWidths;
    TAdvanceCache FAdvances;
    int FRowHeight = 1;
    int FAscent = 0;
    bool FWordWrap = false;
    qreal FWrapWidth = 0; // the width the wrapped rows were broken at
    TSelection FSelection;
    bool FSelecting = false;
};
