#include "dialogs/ErrorReport.h"

#include "DocumentError.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QStyle>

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

// The window manager draws the caption above the box, between the frame's icon and its
// buttons, usually in a bold face; a box only as wide as its own short text gets its caption
// cut. The room taken by the frame's controls is reckoned as six title-bar heights: the icon
// and three buttons, and some padding around the caption.
int CaptionWidth(const QWidget& box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int titleBarHeight = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 6 * titleBarHeight;
}

// QMessageBox fixes its size to its layout's minimum when shown; a spacer across the layout
// keeps it at least as wide as its caption needs.
void KeepCaptionWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(CaptionWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
        1, grid->columnCount());
}

void ShowBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ApplicationTitle, text, QMessageBox::Ok);
    // Error texts carry paths and such; they must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    KeepCaptionWhole(box);
    box.exec();
}

} // namespace

QString ReportText(const QString& errorText)
{
    if (errorText.isEmpty() || EndsSentence(errorText.back()))
        return errorText;
    return errorText + u'.';
}

QString WithReason(const QString& message, const QString& reason)
{
    return reason.isEmpty() ? message : message + u'\n' + reason;
}

void ShowDefaultReport(const QString& errorText, const QString& reason)
{
    const QString shown = WithReason(ReportText(errorText), reason);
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
        ShowBox(QMessageBox::NoIcon, text);
}

void SetReportSink(TShownTextSink sink)
{
    ReportSink() = std::move(sink);
}
void SetMessageSink(TShownTextSink sink)
{
    MessageSink() = std::move(sink);
}

void ReportCurrentException() noexcept
{
    try {
        try {
            throw;
        } catch (const kelvo::platform::TDocumentError& error) {
            ShowDefaultReport(QString::fromUtf8(error.what()), QString::fromStdString(error.Reason()));
        } catch (const std::exception& error) {
            ShowDefaultReport(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowDefaultReport(QStringLiteral("Unknown error"));
        }
    } catch (...) {
        // Showing the report failed too (out of memory); nothing is left to tell the user.
    }
}
