/*
 * Finds greys that keep a wanted contrast against several backgrounds at once, by trying the 256
 * grey levels in order and taking the first that passes. Colours are compared by relative
 * luminance, with 0.05 added to both sides of each ratio. The disabled text and the edge colour
 * share this search.
 */
#include "appearance/ReadablePalette.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Undoes the sRGB curve, so that channels can be summed as light: 0.5 becomes about 0.214.
double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// The grey nearest to the backgrounds that keeps contrast against each of them: darker than
// all of them where they are light, lighter where they are dark.
QColor ReadableGrey(std::initializer_list<QColor> backgrounds, double contrast)
{
    double darkest = 1, lightest = 0, sum = 0;
    for (const QColor& background : backgrounds) {
        const double luminance = Luminance(background);
        darkest = std::min(darkest, luminance);
        lightest = std::max(lightest, luminance);
        sum += luminance;
    }
    // Above this luminance black stands out more than white does.
    const bool light = sum / double(backgrounds.size()) > 0.18;
    // Starts at white for light backgrounds and at black for dark ones, so the first level that
    // passes stays nearest to them. Only the darkest or the lightest background needs testing, as
    // the others differ more. On white alone, a contrast of 4.5 gives level 118.
    for (int step = 0; step <= 255; ++step) {
        const int level = light ? 255 - step : step;
        const double luminance = Luminance(QColor(level, level, level));
        const bool readable = light ? darkest + 0.05 >= contrast * (luminance + 0.05)
                                    : luminance + 0.05 >= contrast * (lightest + 0.05);
        if (readable)
            return QColor(level, level, level);
    }
    // Reached when no level passes, as with backgrounds of middling luminance; the end of the
    // scale is the most contrast this direction offers.
    return light ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QPalette WithReadableDisabledText(QPalette palette)
{
    const QColor grey = ReadableGrey(
        {palette.color(QPalette::Disabled, QPalette::Window), palette.color(QPalette::Disabled, QPalette::Button),
            palette.color(QPalette::Disabled, QPalette::Base)},
        DisabledTextContrast);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, grey);
    return palette;
}

QColor EdgeColour(const QPalette& palette)
{
    return ReadableGrey(
        {palette.color(QPalette::Window), palette.color(QPalette::Button), palette.color(QPalette::Base)},
        EdgeContrast);
}
