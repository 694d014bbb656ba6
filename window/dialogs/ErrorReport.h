#pragma once
// How failures reach the user. A failure escaping a handler goes to the default report;
// no exception may cross Qt's event loop, so every signal connection runs its handler
// through RunReported (ConnectReported does that for member handlers).

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

// The application title: the program's name towards the desktop and the caption of every
// message box.
inline const QString ApplicationTitle = QStringLiteral("zaz uz er");

// The text the default report shows: errorText with a period added, unless it ends in a
// control character, a space or one of '!' to '.' (an empty text stays empty).
QString ReportText(const QString& errorText);

// message, and the system's reason for the failure as a line of its own where there is one.
QString WithReason(const QString& message, const QString& reason);

// Modal box with the error icon and one OK button, captioned "zaz uz er", showing
// WithReason(ReportText(errorText), reason).
void ShowDefaultReport(const QString& errorText, const QString& reason = {});

// Modal box without an icon and one OK button, captioned "zaz uz er", showing text as it is.
// The buttons of both boxes are the toolkit's, in the user's language.
void ShowMessage(const QString& text);

// Test seam: while a sink is set, ShowDefaultReport and ShowMessage hand the text they
// would show (after the period rule for the report) to their sink instead of opening a
// box. nullptr restores the boxes.
using TShownTextSink = std::function<void(const QString& shownText)>;
void SetReportSink(TShownTextSink sink);
void SetMessageSink(TShownTextSink sink);

// Shows the exception being handled by the default report: a std::exception with its
// what() read as UTF-8 (a document's failure with its reason), anything else with a generic
// text. Call only inside a catch block.
void ReportCurrentException() noexcept;

// Runs handler; whatever it throws goes to the default report and the program goes on.
template <class F>
void RunReported(F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        ReportCurrentException();
    }
}

// Connects signal of sender to the member handler of receiver, run through RunReported.
// The signal's arguments are dropped: handlers ignore their sender and take nothing.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectReported(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
        [receiver, handler] { RunReported([receiver, handler] { (receiver->*handler)(); }); });
}
