#include "SpaceRunPlacement.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

constexpr qreal Gap = 3; // pixels between the field and the caption on each side

struct TSpaceRun {
    qsizetype start = -1;
    qsizetype length = 0;
};

// The first run of two or more spaces.
TSpaceRun FindSpaceRun(const QString& caption)
{
    TSpaceRun run{caption.indexOf(QLatin1String("  ")), 0};
    if (run.start >= 0)
        while (run.start + run.length < caption.size() && caption[run.start + run.length] == u' ')
            ++run.length;
    return run;
}

int CaptionLeft(const QCheckBox& box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    return box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).left();
}

// Extra width per space that makes the run hold the field and its gaps.
qreal NeededWordSpacing(QFont font, const TSpaceRun& run, int fieldWidth)
{
    font.setWordSpacing(0);
    const qreal width = QFontMetricsF(font).horizontalAdvance(QString(run.length, u' '));
    return std::max<qreal>(0, (fieldWidth + 2 * Gap - width) / run.length);
}

} // namespace

void PlaceOverSpaceRun(QCheckBox& box, QWidget& field)
{
    const QString caption = box.text();
    const TSpaceRun run = FindSpaceRun(caption);
    if (run.start < 0)
        return;
    if (const qreal spacing = NeededWordSpacing(box.font(), run, field.width());
        spacing != box.font().wordSpacing()) {
        QFont wider; // sets only the spacing; everything else still comes from the parent
        wider.setWordSpacing(spacing);
        box.setFont(wider);
    }
    const QFontMetricsF metrics(box.font());
    const qreal runLeft = CaptionLeft(box) + metrics.horizontalAdvance(caption.left(run.start));
    const qreal runWidth = metrics.horizontalAdvance(caption.mid(run.start, run.length));
    field.move(box.x() + qRound(runLeft + (runWidth - field.width()) / 2), field.y());
}
