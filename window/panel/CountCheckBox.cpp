/*
 * Draws a check box caption with its first run of spaces stretched to make room for a field.
 * PlaceField sets the length of the run as shown, ShownCaption builds the stretched text from it,
 * and ShownOption hands that text to sizeHint, paintEvent and the placing of the field, so that
 * all of them work from the same caption.
 */
#include "panel/CountCheckBox.h"

#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

namespace {

// The number of spaces from start on.
qsizetype SpacesFrom(const QString& text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && text[end] == u' ')
        ++end;
    return end - start;
}

} // namespace

// The run is the first one of two or more spaces.
TCountCheckBox::TCountCheckBox(const QString& caption, QWidget* parent)
    : TCheckBox(caption, parent), FRunStart(caption.indexOf(QLatin1String("  "))),
      FRunLength(FRunStart < 0 ? 0 : SpacesFrom(caption, FRunStart)), FShownRunLength(FRunLength)
{
}

void TCountCheckBox::PlaceField(QWidget& field)
{
    if (FRunStart < 0)
        return;
    const QFontMetricsF metrics(font());
    const qreal space = metrics.horizontalAdvance(u' ');
    // For a field 30 pixels wide and spaces of 4 pixels, ceil((30 + 6) / 4) gives 9 spaces. A run
    // that is already longer in the caption is kept.
    FShownRunLength = std::max<qsizetype>(FRunLength, qsizetype(std::ceil((field.width() + 2 * Gap) / space)));
    // sizeHint measures the stretched run, so FShownRunLength has to be set before this.
    resize(std::max(width(), sizeHint().width()), height());
    update();

    const QStyleOptionButton option = ShownOption();
    const int captionLeft = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).left();
    const qreal runLeft = captionLeft + metrics.horizontalAdvance(text().left(FRunStart));
    const qreal runWidth = metrics.horizontalAdvance(QString(FShownRunLength, u' '));
    // The field is a sibling, so x() turns a place inside the box into the parent's coordinates.
    field.move(x() + qRound(runLeft + (runWidth - field.width()) / 2), field.y());
}

QString TCountCheckBox::ShownCaption() const
{
    QString caption = text();
    if (FRunStart >= 0)
        caption.replace(FRunStart, FRunLength, QString(FShownRunLength, u' '));
    return caption;
}

QSize TCountCheckBox::sizeHint() const
{
    const QStyleOptionButton option = ShownOption();
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, option.text);
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, caption, this);
}

QStyleOptionButton TCountCheckBox::ShownOption() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = ShownCaption();
    return option;
}

void TCountCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_CheckBox, ShownOption());
}
