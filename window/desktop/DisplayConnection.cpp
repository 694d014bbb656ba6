#include "desktop/DisplayConnection.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A message of the toolkit held back while the display is being opened; the pointers are
// the toolkit's own static texts.
struct THeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

std::vector<THeldMessage> HeldMessages;

// The toolkit's own explanation, from the platform plug-in's messages where there are any.
QString Reason(const QString& fatalText)
{
    for (const THeldMessage& message : HeldMessages)
        if (message.category && QByteArrayView(message.category).startsWith("qt.qpa"))
            return message.text.simplified();
    return fatalText.section(u'\n', 0, 0).simplified();
}

// A fatal message here means that no platform plug-in could open its display; the toolkit
// would abort right after this handler returns, so it never returns.
void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kelvo: cannot open a display (%s)\n", qUtf8Printable(Reason(text)));
        std::fflush(stderr);
        std::_Exit(1);
    }
    HeldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

// The held messages go where they would have gone.
void ReleaseMessages(QtMessageHandler handler)
{
    for (const THeldMessage& message : HeldMessages) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        handler(message.type, context, message.text);
    }
    HeldMessages.clear();
}

} // namespace

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    ReleaseMessages(previous);
    return application;
}
