/*
 * Draws the pictures as shapes on a small grid of units and wraps them in icons that paint on
 * demand. A picture function knows only its grid; the painter is scaled beforehand, so the same
 * strokes fill a square of whatever pixel size is asked for. The icon engine keeps each result by
 * size and mode, and makes the other modes from the normal one through the application's style, so
 * those need the application object to exist. The application icon's picture can also be had as a
 * bare pixmap, past the engine and what it keeps.
 */
#include "appearance/ImageList.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

using TPicture = void (*)(QPainter&);

const QColor Outline(40, 40, 40);
const QColor Yellow(250, 204, 40);
const QColor DarkYellow(190, 140, 20);

// Paints picture, drawn on a grid of gridSize units, into a transparent square of pixels.
QPixmap Paint(TPicture picture, int gridSize, int pixels)
{
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale along with the shapes: 24 pixels on a grid of 16 give a factor of 1.5, so a
    // pen of width 1 draws 1.5 pixels wide. At factor 1, a straight line of width 1 on a .5
    // coordinate fills exactly one row or column of pixels.
    painter.scale(double(pixels) / gridSize, double(pixels) / gridSize);
    picture(painter);
    return pixmap;
}

// An icon that paints its picture only when a size of it is first asked for (most are never
// shown at most sizes, and painting at start-up delays the window), at exactly that size, and
// keeps what it painted. It offers the grid size and twice it. The disabled and active looks are
// derived from the plain picture by the style, as for an icon made of pixmaps.
class TPaintedIconEngine final : public QIconEngine {
public:
    TPaintedIconEngine(TPicture picture, int gridSize) : FPicture(picture), FGridSize(gridSize) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pictures are square, so the shorter side decides: a request for 24 by 16 gives 16 by
        // 16. A size with no area gives a null pixmap.
        const int pixels = std::min(size.width(), size.height());
        if (pixels <= 0)
            return {};
        // The call for the normal picture below may add an entry to this map while the reference
        // is held. That works because std::map leaves its elements in place on insertion; a
        // container that moves them would leave the reference dangling. The state is not part of
        // the key, since it does not change the picture.
        QPixmap& kept = FPainted[{pixels, mode}];
        if (kept.isNull())
            kept = mode == QIcon::Normal ? Paint(FPicture, FGridSize, pixels)
                                         : Derived(pixmap(size, QIcon::Normal, state), mode);
        return kept;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is in logical units and the pixmap in device pixels: 16 by 16 at ratio 2
        // fetches 32 pixels, and the ratio set on the pixmap brings it back to 16 when drawn. It
        // is set on a copy, so the kept pixmap stays as it was.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), shown);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Must follow the same rule as pixmap(), so that the size announced is the size delivered.
        const int pixels = std::min(size.width(), size.height());
        return {pixels, pixels};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(FGridSize, FGridSize), QSize(2 * FGridSize, 2 * FGridSize)};
    }

    // The clone takes along the pixmaps painted so far; from then on each engine fills its own
    // map.
    QIconEngine* clone() const override { return new TPaintedIconEngine(*this); }
    QString key() const override { return QStringLiteral("TPaintedIconEngine"); }

private:
    static QPixmap Derived(const QPixmap& normal, QIcon::Mode mode)
    {
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }

    TPicture FPicture;
    int FGridSize;
    // Pixmaps by side in pixels and mode. Entries are added on demand and stay as long as the
    // engine.
    std::map<std::tuple<int, QIcon::Mode>, QPixmap> FPainted;
};

QIcon IconOf(TPicture picture, int gridSize)
{
    // The QIcon takes ownership of the engine, and copies of the icon share it.
    return QIcon(new TPaintedIconEngine(picture, gridSize));
}

QPen Line(const QColor& colour, double width = 1.0)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws a page whose top right corner is cut off by fold units, then the turned-down corner in
// grey. For a page from x 4.5 to 13.5 with its top at 3.5 and a fold of 3, the cut runs from
// (10.5, 3.5) to (13.5, 6.5).
void Sheet(QPainter& p, const QRectF& r, double fold)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Line(Outline));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setBrush(QColor(210, 210, 210));
    p.drawPolygon(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
        QPointF(r.right(), r.top() + fold)}));
}

void NewPicture(QPainter& p)
{
    Sheet(p, QRectF(4.5, 3.5, 9, 11.5), 3);
    p.setPen(Line(DarkYellow, 1.2));
    const QPointF centre(3.5, 3.5);
    // Eight rays, 45 degrees apart, run from 1.2 to 3 units off the centre. The disc of radius 1.3
    // is painted after them and covers their inner ends.
    for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * M_PI / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        p.drawLine(centre + 1.2 * direction, centre + 3.0 * direction);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Yellow);
    p.drawEllipse(centre, 1.3, 1.3);
}

void SavePicture(QPainter& p)
{
    // The disk.
    p.setPen(Line(QColor(20, 30, 80)));
    p.setBrush(QColor(50, 70, 160));
    p.drawRoundedRect(QRectF(1.5, 8.5, 13, 6.5), 1, 1);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(4.5, 11.5, 7, 3.5));
    // The sheet of text.
    p.setPen(Line(Outline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 0.5, 7, 7.5));
    p.setPen(Line(QColor(120, 120, 120), 0.8));
    for (double y : {2.5, 4.0, 5.5})
        p.drawLine(QPointF(3, y), QPointF(7, y));
    // The red arrow down into the disk.
    p.setPen(Line(QColor(120, 0, 0), 0.8));
    p.setBrush(QColor(220, 30, 30));
    // The tip at y 9.5 reaches one unit below the disk's top edge at 8.5, so the arrow has to be
    // painted after the disk.
    p.drawPolygon(QPolygonF({QPointF(10.5, 1), QPointF(13.5, 1), QPointF(13.5, 5), QPointF(15.3, 5), QPointF(12, 9.5),
        QPointF(8.7, 5), QPointF(10.5, 5)}));
}

void OpenPicture(QPainter& p)
{
    p.setPen(Line(QColor(130, 90, 10)));
    p.setBrush(DarkYellow);
    p.drawPolygon(QPolygonF({QPointF(0.5, 3.5), QPointF(5, 3.5), QPointF(6.5, 5), QPointF(12.5, 5), QPointF(12.5, 7),
        QPointF(3.5, 7), QPointF(0.5, 13.5)}));
    p.setBrush(Yellow);
    // The front shares its slanted left edge, (3.5, 7) to (0.5, 13.5), with the back; a change to
    // one must be made to the other.
    p.drawPolygon(QPolygonF({QPointF(3.5, 7), QPointF(15.5, 7), QPointF(12.5, 13.5), QPointF(0.5, 13.5)}));
}

void Cog(QPainter& p, const QPointF& centre, double outer, double inner, int teeth)
{
    QPainterPath path;
    // Each tooth takes four corners, two on the outer radius and two on the inner. Eight teeth
    // make 32 corners, 11.25 degrees apart.
    const int corners = 4 * teeth;
    for (int i = 0; i < corners; ++i) {
        const double angle = (i + 0.5) * 2 * M_PI / corners;
        const double radius = (i % 4 < 2) ? outer : inner;
        const QPointF point = centre + radius * QPointF(std::cos(angle), std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    // A painter path fills by the odd-even rule unless told otherwise, so this inner circle
    // becomes a hole that shows what lies behind.
    path.addEllipse(centre, inner * 0.4, inner * 0.4);
    p.setPen(Line(QColor(60, 60, 60), 0.8));
    p.setBrush(QColor(165, 165, 165));
    p.drawPath(path);
}

void ConvertPicture(QPainter& p)
{
    Cog(p, QPointF(5.5, 5.5), 5.2, 3.8, 8);
    // The centres are about 8.3 units apart and the outer radii add up to 9.5, so the teeth can
    // mesh; the smaller cog is painted on top.
    Cog(p, QPointF(11.5, 11.3), 4.3, 3.1, 7);
}

// The question mark is drawn as strokes rather than set in a font: no font needs loading
// for it while the window starts.
void AboutPicture(QPainter& p)
{
    p.setPen(Line(DarkYellow));
    p.setBrush(Yellow);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    const QColor red(210, 20, 20);
    QPainterPath hook;
    // Without this move, arcTo would first draw a line from the path's origin to the start of the
    // arc. The negative sweep runs clockwise, from 160 degrees over the top to -75, just right of
    // the bottom, where the stem takes over.
    hook.arcMoveTo(QRectF(5.2, 2.8, 5.6, 5.2), 160);
    hook.arcTo(QRectF(5.2, 2.8, 5.6, 5.2), 160, -235);
    hook.quadTo(QPointF(8, 8.4), QPointF(8, 9.9));
    p.setPen(QPen(red, 2.1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(8, 12.4), 1.25, 1.25);
}

void ExitPicture(QPainter& p)
{
    // The dark red frame with the dark opening behind the door.
    p.setPen(Line(QColor(60, 0, 0)));
    p.setBrush(QColor(130, 20, 20));
    p.drawRect(QRectF(3.5, 0.5, 10, 15));
    p.setBrush(QColor(30, 20, 20));
    p.drawRect(QRectF(5.5, 2.5, 6, 13));
    // The door, swung open towards the viewer.
    p.setPen(Line(QColor(130, 90, 10)));
    p.setBrush(Yellow);
    // The free edge at x 1 is 14.5 units high against 13 at the hinge, which makes the door seem
    // to come forward.
    p.drawPolygon(QPolygonF({QPointF(5.5, 2.5), QPointF(1, 1), QPointF(1, 15.5), QPointF(5.5, 15.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 0));
    p.drawEllipse(QPointF(2.3, 8.5), 0.7, 0.7);
}

void ChipPicture(QPainter& p)
{
    p.setPen(Line(QColor(140, 110, 0)));
    p.setBrush(QColor(240, 200, 30));
    for (int pin = 0; pin < 5; ++pin) {
        // The pins start at 7, 11, 15, 19 and 23. Each reaches one unit under the body, which is
        // painted later and hides the inner ends.
        const double at = 7 + 4 * pin;
        p.drawRect(QRectF(at, 1.5, 2, 5));  // top
        p.drawRect(QRectF(at, 25.5, 2, 5)); // bottom
        p.drawRect(QRectF(1.5, at, 5, 2));  // left
        p.drawRect(QRectF(25.5, at, 5, 2)); // right
    }
    p.setPen(Line(QColor(90, 90, 90)));
    p.setBrush(QColor(15, 15, 15));
    p.drawRoundedRect(QRectF(5.5, 5.5, 21, 21), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    p.drawEllipse(QPointF(9.5, 9.5), 1.5, 1.5);
}

} // namespace

QIcon ToolImage(TToolImage image)
{
    // Each call makes a new engine with nothing painted yet, so a caller should keep the icon
    // rather than ask again. A value outside the enumeration gives an empty icon.
    switch (image) {
    case TToolImage::New:
        return IconOf(NewPicture, 16);
    case TToolImage::Save:
        return IconOf(SavePicture, 16);
    case TToolImage::Open:
        return IconOf(OpenPicture, 16);
    case TToolImage::Convert:
        return IconOf(ConvertPicture, 16);
    case TToolImage::About:
        return IconOf(AboutPicture, 16);
    case TToolImage::Exit:
        return IconOf(ExitPicture, 16);
    }
    return {};
}

QIcon ApplicationIcon()
{
    // One icon for the application and its main window, so that a size is painted only once.
    static const QIcon icon = IconOf(ChipPicture, 32);
    return icon;
}

QPixmap ApplicationIconPixmap(int pixels)
{
    // Painted anew at each call; nothing is kept.
    return Paint(ChipPicture, 32, pixels);
}
