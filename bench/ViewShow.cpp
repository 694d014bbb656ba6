// How long the document view takes to show a large code-page-949 document, up to painted:
// one of many short lines and one that is a single line, each with word wrap off and on,
// and switching word wrap on the single line.
// Usage: QT_QPA_PLATFORM=offscreen kelvo-bench-view [MEBIBYTES]   (16 when not given)

#include "DocumentView.h"
#include "TextEncoding.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

using kelvo::documents::EncodeText;
using kelvo::documents::TextEncoding;

namespace {

// Korean prose; with lineBreaks, a CR LF after every third sentence.
QByteArray MakeDocument(qsizetype bytes, bool lineBreaks)
{
    const QByteArray sentence = EncodeText(
        u"가난한 사람들의 이야기는 언제나 조용히 시작된다. 그는 창밖을 오래 바라보았다. ",
        TextEncoding::Cp949);
    QByteArray text;
    text.reserve(bytes + sentence.size() + 2);
    for (int n = 1; text.size() < bytes; ++n) {
        text += sentence;
        if (lineBreaks && n % 3 == 0)
            text += "\r\n";
    }
    text.truncate(bytes);
    return text;
}

// Seconds from the start of step until the view has painted.
double Painted(TDocumentView& view, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    view.repaint();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e9;
}

double Show(TDocumentView& view, const QByteArray& text, bool wrap)
{
    view.Clear();
    view.SetWordWrap(wrap);
    QCoreApplication::processEvents();
    return Painted(view, [&] { view.SetText(text, {}); });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const qsizetype bytes = (argc > 1 ? std::atoll(argv[1]) : 16) * 1024 * 1024;
    TDocumentView view;
    view.resize(232, 185); // the page area of the main window at its start size
    view.show();
    QCoreApplication::processEvents();

    std::printf("document view, %.1f MiB code-page-949 document, seconds up to painted\n", bytes / 1048576.0);
    const QByteArray lines = MakeDocument(bytes, true);
    std::printf("  short lines, word wrap off   %7.2f\n", Show(view, lines, false));
    std::printf("  short lines, word wrap on    %7.2f\n", Show(view, lines, true));
    const QByteArray oneLine = MakeDocument(bytes, false);
    std::printf("  one line, word wrap on       %7.2f\n", Show(view, oneLine, true));
    std::printf("  one line, word wrap off      %7.2f\n", Show(view, oneLine, false));
    std::printf("  one line, switch wrap on     %7.2f\n", Painted(view, [&] { view.SetWordWrap(true); }));
    std::printf("  one line, switch wrap off    %7.2f\n", Painted(view, [&] { view.SetWordWrap(false); }));
    return 0;
}
