#include "formMain.h"

#include "DocumentError.h"
#include "DocumentFile.h"
#include "PathParts.h"
#include "SafeFileWriter.h"
#include "TextEncoding.h"
#include "desktop/Notice.h"
#include "dialogs/ErrorReport.h"
#include "dialogs/FileDialogs.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QGuiApplication>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The parts of a path as Qt holds it, by the system's rules.
QString FileNamePart(const QString& path)
{
    const std::string bytes = path.toStdString();
    const std::string_view part = kelvo::platform::FileNamePart(bytes);
    return QString::fromUtf8(part.data(), qsizetype(part.size()));
}

QString FolderPart(const QString& path)
{
    const std::string bytes = path.toStdString();
    const std::string_view part = kelvo::platform::FolderPart(bytes);
    return QString::fromUtf8(part.data(), qsizetype(part.size()));
}

// The name proposed for the document converted from the one at path.
QString ConvertedFileName(const QString& path)
{
    const std::string bytes = path.toStdString();
    return QString::fromStdString(kelvo::documents::ConvertedFileName(kelvo::platform::FileNamePart(bytes)));
}

constexpr int SourcePage = 0;
constexpr int ConvertedPage = 1;

const QString SaveFailed = QStringLiteral("저장하지 못했습니다!");
// The file is wholly in place; only its folder's entry may not have reached the disk.
const QString SavedFolderNotFlushed
    = QStringLiteral("저장했습니다. 다만 폴더의 항목이 아직 디스크에 기록되지 않았을 수 있습니다.");

// What a notice of a conversion reads out: the converted text's first lines, as many as fit.
constexpr std::size_t NoticeBytes = 1000;

// The conversion ends the text at its first NUL byte, as kelvo-convert warns.
QString NulWarning(std::size_t offset)
{
    return QStringLiteral("텍스트의 오프셋 %1에 NUL 바이트가 있습니다. 그 뒤의 내용은 변환되지 않았습니다.")
        .arg(offset);
}

// After a save that wrote some characters otherwise; one that replaced none says nothing.
QString ReplacedNotice(std::size_t replaced)
{
    return QStringLiteral("코드 페이지 949에 없는 글자 %1개는 비슷한 글자나 \"?\"로 바꾸어 저장했습니다.")
        .arg(replaced);
}

// The hourglass for the lifetime of the guard, so that a failing step also restores the cursor.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

template <class TDialog>
TDialog& BuiltOnFirstUse(TDialog*& dialog, TMainForm* form, const char* name)
{
    if (!dialog) {
        dialog = new TDialog(form);
        dialog->setObjectName(QString::fromLatin1(name));
    }
    return *dialog;
}

} // namespace

TOpenDialog& TMainForm::OpenDialog1()
{
    return BuiltOnFirstUse(FOpenDialog, this, "OpenDialog1");
}

TSaveDialog& TMainForm::SaveDialog1()
{
    return BuiltOnFirstUse(FSaveDialog, this, "SaveDialog1");
}

void TMainForm::ToolButton4Click()
{
    ResetOptions();
    FDocumentPath.clear();
    RxRichEdit1->Clear();
    EnableConvert(false);
    EnableSave(false);
    setWindowTitle(InitialCaption);
}

void TMainForm::ToolButton1Click()
{
    if (OpenDialog1().Execute())
        OpenDocument(OpenDialog1().FileName());
}

// A result converted from another document is no result of this one: it goes, and Save waits
// for the next Convert.
void TMainForm::OpenDocument(const QString& path)
{
    FDocumentPath = path;
    RxRichEdit2->Clear();
    EnableSave(false);
    PageControl1->setCurrentIndex(SourcePage);
    RxRichEdit1->LoadFromFile(FDocumentPath);
    setWindowTitle(FileNamePart(FDocumentPath));
    EnableConvert(true);
}

// The menu entry and the tool button of each command go together.
void TMainForm::EnableConvert(bool enabled)
{
    C1->setEnabled(enabled);
    ToolButton3->setEnabled(enabled);
}

void TMainForm::EnableSave(bool enabled)
{
    N9->setEnabled(enabled);
    ToolButton2->setEnabled(enabled);
}

void TMainForm::ToolButton3Click()
{
    std::size_t nul = std::string_view::npos;
    {
        const TBusyCursor busy;
        const QByteArrayView bytes = RxRichEdit1->Text();
        const std::string_view source(bytes.data(), bytes.size());
        const kelvo::TConvertOptions options = ReadOptions();
        // The converted bytes are written into the converted view's own memory, and shown and
        // saved in the encoding of the document they came from.
        RxRichEdit2->RewriteText(
            kelvo::ConvertedRoom(source), [&](std::string& out) { kelvo::ConvertTextInto(source, options, out); },
            RxRichEdit1->Format());
        nul = source.find('\0');
        PageControl1->setCurrentIndex(ConvertedPage);
        EnableSave(true);
    }
    AnnounceConversion();
    if (nul != std::string_view::npos)
        ShowMessage(NulWarning(nul));
}

// The converted view speaks for itself where it has the focus; elsewhere its new text would
// go unheard.
void TMainForm::AnnounceConversion()
{
    if (RxRichEdit2->isAncestorOf(focusWidget()))
        return;
    const QByteArrayView bytes = RxRichEdit2->Text();
    std::string_view start(bytes.data(), std::min<std::size_t>(bytes.size(), NoticeBytes));
    if (start.size() < std::size_t(bytes.size()) && start.rfind('\n') != std::string_view::npos)
        start = start.substr(0, start.rfind('\n') + 1); // whole lines only
    const std::u16string text = kelvo::documents::DecodeText(start, RxRichEdit2->Format().encoding);
    FConvertedNotice->Announce(PageControl1->tabText(ConvertedPage), QString::fromStdU16String(text));
}

void TMainForm::ToolButton2Click()
{
    TSaveDialog& dialog = SaveDialog1();
    dialog.SetInitialDir(FolderPart(FDocumentPath));
    dialog.SetFileName(ConvertedFileName(FDocumentPath));
    if (!dialog.Execute())
        return;
    std::size_t replaced = 0;
    try {
        replaced = RxRichEdit2->SaveToFile(dialog.FileName());
    } catch (const kelvo::platform::TFolderFlushError& error) {
        return ShowMessage(WithReason(SavedFolderNotFlushed, QString::fromStdString(error.Reason())));
    } catch (const kelvo::documents::TDocumentError& error) {
        return ShowMessage(WithReason(SaveFailed, QString::fromStdString(error.Reason())));
    } catch (...) {
        return ShowMessage(SaveFailed);
    }
    if (replaced > 0)
        ShowMessage(ReplacedNotice(replaced));
}
