#include "view/DocumentView.h"

#include "view/TextCanvas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

using kelvo::documents::TFilePath;
using kelvo::documents::TTextFormat;

namespace {

bool IsTabKey(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TDocumentView::TDocumentView(QWidget* parent) : QWidget(parent), FCanvas(new TTextCanvas(this))
{
    FCanvas->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCanvas);
    setFocusProxy(FCanvas);
}

void TDocumentView::Clear()
{
    Show({}, {});
}

void TDocumentView::SetText(QByteArray bytes, TTextFormat format)
{
    Show(TDocumentBytes(std::move(bytes)), format);
}

void TDocumentView::AdoptText(std::string&& bytes, TTextFormat format)
{
    Show(TDocumentBytes(std::move(bytes)), format);
}

void TDocumentView::RewriteText(std::size_t room, const std::function<void(std::string&)>& write, TTextFormat format)
{
    const bool reused = FText.StringCapacity() >= room;
    std::string bytes;
    if (reused)
        bytes = FText.TakeString(); // still shown until the new bytes are in; nothing is drawn meanwhile
    else
        bytes.reserve(room);
    bytes.clear();
    try {
        write(bytes);
    } catch (...) {
        if (reused) // the canvas must not show them once they are gone
            Clear();
        throw;
    }
    AdoptText(std::move(bytes), format);
}

void TDocumentView::Show(TDocumentBytes bytes, TTextFormat format)
{
    // The lines are found before anything is replaced, so that running out of memory on the way
    // leaves the view as it was; the rest cannot fail.
    kelvo::window::TLineIndex lines(bytes.View());
    FCanvas->SetText(bytes.View(), format.encoding, std::move(lines));
    FText = std::move(bytes);
    FFormat = format;
}

void TDocumentView::LoadFromFile(const QString& path)
{
    kelvo::documents::TTextDocument document = kelvo::documents::LoadDocument(TFilePath(path.toStdString()));
    AdoptText(std::move(document.text), document.format);
}

std::size_t TDocumentView::SaveToFile(const QString& path) const
{
    // Replacing an existing file is the save dialog's question; it has been answered.
    const QByteArrayView bytes = FText.View();
    return kelvo::documents::SaveDocument(TFilePath(path.toStdString()),
        std::string_view(bytes.data(), std::size_t(bytes.size())), FFormat, kelvo::documents::TExistingTarget::Replace);
}

void TDocumentView::SetWordWrap(bool on)
{
    FCanvas->SetWordWrap(on);
}

bool TDocumentView::WordWrap() const
{
    return FCanvas->WordWrap();
}

// The view keeps Tab, with or without Shift or Ctrl, so the key never moves the focus out
// of it nor switches pages; being read-only it does nothing with it.
bool TDocumentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FCanvas && IsTabKey(*event)) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
