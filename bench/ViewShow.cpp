// How long the document view and the main window take, up to painted.
// Usage (QT_QPA_PLATFORM=offscreen, or under an X server):
//   kelvo-bench-view [MEBIBYTES]           the view alone on a code-page-949 document of many
//                                          lines and of one line, wrap off and on (16 MiB)
//   kelvo-bench-view --window FILE [wrap]  Open and Convert (twice) of FILE in the main window
//                                          with every option ticked, and the peak memory
//   kelvo-bench-view --open FILE           Open of FILE in the main window, and the peak memory;
//                                          then Ctrl+End in the view
//   kelvo-bench-view --startup kelvo|stock|widgets
//                                          start-up until the first paint of the main window,
//                                          of an empty stock Qt main window, or of a stock Qt
//                                          main window with the same kind of content
//   kelvo-bench-view --accessible MEBIBYTES  requests of assistive technology on a one-line text

#include "TextEncoding.h"
#include "desktop/ApplicationSetUp.h"
#include "formMain.h"
#include "panel/SpinEdit.h"
#include "view/DocumentView.h"
#include "view/TextCanvas.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>

using kelvo::documents::TTextEncoding;

namespace {

// Korean prose; with lineBreaks, a CR LF after every third sentence.
QByteArray MakeDocument(qsizetype bytes, bool lineBreaks)
{
    const QByteArray sentence = QByteArray::fromStdString(kelvo::documents::EncodeText(
        u"가난한 사람들의 이야기는 언제나 조용히 시작된다. 그는 창밖을 오래 바라보았다. ", TTextEncoding::Cp949));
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

// Seconds from the start of step until widget has painted.
double Painted(QWidget& widget, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    widget.repaint();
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

int ViewAlone(qsizetype bytes)
{
    TDocumentView view;
    view.resize(232, 185); // the page area of the main window at its start size
    view.show();
    QCoreApplication::processEvents();

    std::printf("document view, %.1f MiB code-page-949 document, seconds up to painted\n", bytes / 1048576.0);
    const QByteArray lines = MakeDocument(bytes, true);
    std::printf("  short lines, word wrap off   %7.3f\n", Show(view, lines, false));
    std::printf("  short lines, word wrap on    %7.3f\n", Show(view, lines, true));
    const QByteArray oneLine = MakeDocument(bytes, false);
    std::printf("  one line, word wrap on       %7.3f\n", Show(view, oneLine, true));
    std::printf("  one line, word wrap off      %7.3f\n", Show(view, oneLine, false));
    std::printf("  one line, switch wrap on     %7.3f\n", Painted(view, [&] { view.SetWordWrap(true); }));
    std::printf("  one line, switch wrap off    %7.3f\n", Painted(view, [&] { view.SetWordWrap(false); }));
    return 0;
}

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The options bench/run gives kelvo-convert: every pass, every join exclusion, the start
// strings '"' and '#'.
void TickEveryOption(TMainForm& form)
{
    for (QCheckBox* box : {form.CheckBox2, form.CheckBox4, form.CheckBox6, form.CheckBox8, form.CheckBox9,
             form.CheckBox10, form.CheckBox11, form.CheckBox12, form.CheckBox13, form.CheckBox14})
        box->setChecked(true);
    form.RxSpinEdit1->SetValue(2);
    form.RxSpinEdit2->SetValue(4);
    form.Memo1->setPlainText(QStringLiteral("\"\n#"));
}

// Seconds of Ctrl+End in the source view, up to painted.
double ToTheEnd(TMainForm& form)
{
    TTextCanvas* canvas = form.RxRichEdit1->findChild<TTextCanvas*>();
    canvas->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    return Painted(form, [&] { QCoreApplication::sendEvent(canvas, &key); });
}

// One line: the seconds of Open, of Convert and of Convert again, or without Convert of Ctrl+End
// after Open and -1; the peak memory in KiB up to there (Ctrl+End not counted), the document's bytes.
int WindowOpenAndConvert(const QString& path, bool wrap, bool convert)
{
    SetUpApplication();
    TMainForm form;
    form.show();
    form.CheckBox112->setChecked(wrap);
    TickEveryOption(form);
    QCoreApplication::processEvents();
    const double open = Painted(form, [&] { form.OpenDocument(path); });
    const auto converted = [&] { return convert ? Painted(form, [&] { form.ToolButton3Click(); }) : -1; };
    const double first = converted();
    const double again = converted();
    const long peak = PeakKiB();
    std::printf("%.3f %.3f %.3f %ld %lld\n", open, convert ? first : ToTheEnd(form), again, peak,
        static_cast<long long>(form.RxRichEdit1->Text().size()));
    return 0;
}

// Stock Qt widgets showing the kind of content the main window shows, with the toolkit's
// default font: a menu bar, a tool bar of six text buttons, a tab widget with two plain text
// edits and a check box beside the tabs, a panel of check boxes with the option panel's
// captions, two of them with a spin box, and a status bar. None of the program's code: what
// the toolkit itself costs for a window with text.
std::unique_ptr<QMainWindow> StockWidgetsWindow()
{
    auto window = std::make_unique<QMainWindow>();
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("파일(&F)"));
    for (const char* item : {"새 작업", "문서 열기", "문서 저장", "변환", "종료"})
        file->addAction(QString::fromUtf8(item));
    window->menuBar()->addMenu(QStringLiteral("도움말(&H)"))->addAction(QStringLiteral("문서변환기는.."));
    QToolBar* tools = window->addToolBar(QString());
    for (const char* button : {"새 작업", "열기", "변환", "저장", "도움말", "종료"})
        tools->addAction(QString::fromUtf8(button));

    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    auto* pages = new QTabWidget;
    pages->addTab(new QPlainTextEdit, QStringLiteral("원본"));
    pages->addTab(new QPlainTextEdit, QStringLiteral("변환"));
    pages->setCornerWidget(new QCheckBox(QStringLiteral("워드랩 모드")));
    column->addWidget(pages, 1);
    for (const char* counted : {"문장의 첫부분 공백 개 제거", "탭을 공백 개로 변환"}) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QCheckBox(QString::fromUtf8(counted)));
        row->addWidget(new QSpinBox);
        column->addLayout(row);
    }
    for (const char* option : {"연속된 공백,탭을 공백1개로 변환", "연속된 빈줄을 1개의 빈줄로 변환", "줄 붙이기",
             "공백 시작줄 줄 붙이기 제외", "숫자 시작줄 줄 붙이기 제외", "기호 시작줄 줄 붙이기 제외",
             "줄 붙일때 줄 끝에 공백추가", "시작 문자열 줄붙이기 제외"})
        column->addWidget(new QCheckBox(QString::fromUtf8(option)));
    window->setCentralWidget(client);
    window->setStatusBar(new QStatusBar);
    return window;
}

// Milliseconds until the first paint of a window: from the launch when the environment gives
// its time (KELVO_BENCH_LAUNCHED, nanoseconds since the epoch), else from main. The window is
// the main window ("kelvo"), an empty stock one ("stock") or StockWidgetsWindow ("widgets").
int StartUp(int argc, char* argv[], std::string_view kind)
{
    const auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_REALTIME, &time);
        return time.tv_sec * 1e9 + time.tv_nsec;
    };
    const char* launched = std::getenv("KELVO_BENCH_LAUNCHED");
    const double start = launched ? std::atof(launched) : now();
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    if (kind == "kelvo") {
        SetUpApplication();
        window = std::make_unique<TMainForm>();
    } else {
        window = kind == "widgets" ? StockWidgetsWindow() : std::make_unique<QMainWindow>();
        window->resize(240, 530);
    }
    bool painted = false;
    struct TPaintSeen : QObject {
        bool* seen;
        explicit TPaintSeen(bool* seen) : seen(seen) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                *seen = true;
            return false;
        }
    } paintSeen(&painted);
    app.installEventFilter(&paintSeen);
    window->show();
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%.2f\n", (now() - start) / 1e6);
    return 0;
}

// Seconds that one request takes.
double Timed(const std::function<void()>& request)
{
    QElapsedTimer timer;
    timer.start();
    request();
    return timer.nsecsElapsed() / 1e9;
}

int Accessible(qsizetype bytes)
{
    TDocumentView view;
    view.resize(232, 185);
    view.show();
    QCoreApplication::processEvents();
    view.SetText(MakeDocument(bytes, false), {});
    TTextCanvas& canvas = *view.findChild<TTextCanvas*>();
    QAccessibleTextInterface& text = *QAccessible::queryAccessibleInterface(&canvas)->textInterface();
    int count = 0;
    int start = 0;
    int end = 0;
    std::printf("assistive technology on a %.1f MiB one-line document, seconds per request\n", bytes / 1048576.0);
    std::printf("  character count, first          %8.4f\n", Timed([&] { count = text.characterCount(); }));
    std::printf("  character count, again          %8.4f\n", Timed([&] { count = text.characterCount(); }));
    const int middle = count / 2;
    std::printf("  word at the middle              %8.4f\n",
        Timed([&] { text.textAtOffset(middle, QAccessible::WordBoundary, &start, &end); }));
    std::printf("  100 characters at the middle    %8.4f\n", Timed([&] { text.text(middle, middle + 100); }));
    std::printf("  caret to the middle             %8.4f\n", Timed([&] { text.setCursorPosition(middle); }));
    std::printf("  rectangle of the caret          %8.4f\n", Timed([&] { text.characterRect(middle); }));
    std::printf("  character after the caret       %8.4f\n",
        Timed([&] { text.textAfterOffset(middle, QAccessible::CharBoundary, &start, &end); }));
    std::printf("  line at the end                 %8.4f\n",
        Timed([&] { text.textAtOffset(count - 1, QAccessible::LineBoundary, &start, &end); }));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--startup") == 0)
        return StartUp(argc, argv, argv[2]);
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--window") == 0)
        return WindowOpenAndConvert(
            QString::fromLocal8Bit(argv[2]), argc > 3 && std::strcmp(argv[3], "wrap") == 0, true);
    if (argc > 2 && std::strcmp(argv[1], "--open") == 0)
        return WindowOpenAndConvert(QString::fromLocal8Bit(argv[2]), false, false);
    if (argc > 2 && std::strcmp(argv[1], "--accessible") == 0)
        return Accessible(std::atoll(argv[2]) * 1024 * 1024);
    return ViewAlone((argc > 1 ? std::atoll(argv[1]) : 16) * 1024 * 1024);
}
