// Writes the window's application icon as PNG files for the hicolor icon theme, so that the
// installed icon and the one in the window's title come from the same drawing.
// Usage: kelvo-render-icon THEMEDIR NAME SIZE...  writes THEMEDIR/SIZExSIZE/apps/NAME.png

#include "appearance/ImageList.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

namespace {

bool WriteIcon(const QString& themeDir, const QString& name, int pixels)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(pixels);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (QDir().mkpath(folder) && ApplicationIconPixmap(pixels).save(path, "PNG"))
        return true;
    std::fprintf(stderr, "kelvo-render-icon: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Pixmaps need a GUI application; the build has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: kelvo-render-icon THEMEDIR NAME SIZE...\n");
        return 2;
    }
    for (const QString& size : arguments.mid(3)) {
        bool isNumber = false;
        const int pixels = size.toInt(&isNumber);
        if (!isNumber || pixels <= 0) {
            std::fprintf(stderr, "kelvo-render-icon: not a size: %s\n", qPrintable(size));
            return 2;
        }
        if (!WriteIcon(arguments.at(1), arguments.at(2), pixels))
            return 1;
    }
    return 0;
}
