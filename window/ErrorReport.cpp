#include "ErrorReport.h"

#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace {

TShownTextSink& ReportSink()
{
    static TShownTextSink sink;
    return sink;
}

TShownTextSink& MessageSink()
{
    static TShownTextSink sink;
    return sink;
}

// A text ending in a control character, a space or one of '!' to '.' gets no period.
bool EndsSentence(QChar last)
{
    return last.unicode() <= u'.' || last.category() == QChar::Other_Control;
}

// buttonText: the button's own caption; empty for the toolkit's, in the user's language.
void ShowBox(QMessageBox::Icon icon, const QString& text, const QString& buttonText = {})
{
    QMessageBox box(icon, ApplicationTitle, text, QMessageBox::Ok);
    if (!buttonText.isEmpty())
        box.button(QMessageBox::Ok)->setText(buttonText);
    // Error texts carry paths and such; they must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

QString ReportText(const QString& errorText)
{
    if (errorText.isEmpty() || EndsSentence(errorText.back()))
        return errorText;
    return errorText + u'.';
}

void ShowDefaultReport(const QString& errorText)
{
    const QString shown = ReportText(errorText);
    if (ReportSink())
        ReportSink()(shown);
    else
        ShowBox(QMessageBox::Critical, shown);
}

void ShowMessage(const QString& text)
{
    if (MessageSink())
        MessageSink()(text);
    else
        ShowBox(QMessageBox::NoIcon, text, QStringLiteral("OK"));
}

void SetReportSink(TShownTextSink sink) { ReportSink() = std::move(sink); }
void SetMessageSink(TShownTextSink sink) { MessageSink() = std::move(sink); }

void ReportCurrentException() noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            ShowDefaultReport(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowDefaultReport(QStringLiteral("Unknown error"));
        }
    } catch (...) {
        // Showing the report failed too (out of memory); nothing is left to tell the user.
    }
}
