#include "DocumentView.h"

#include "TextEncoding.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using kelvo::documents::TextFormat;

namespace {

// Read-only plain text in the parent's colour, selection shown only while focused.
void SetUpEditor(QPlainTextEdit& editor)
{
    editor.setReadOnly(true);
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Input methods are kept on: Qt offers no switch to a named one per control.
    editor.setAttribute(Qt::WA_InputMethodEnabled, true);

    QPalette palette = editor.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
    // The text control paints the selection in the inactive colours while it lacks focus.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::NoBrush);
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Inactive, QPalette::Text));
    editor.setPalette(palette);
}

bool IsTabKey(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TDocumentView::TDocumentView(QWidget* parent) : QWidget(parent), FEditor(new QPlainTextEdit(this))
{
    SetUpEditor(*FEditor);
    FEditor->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FEditor);
    setFocusProxy(FEditor);
}

void TDocumentView::Clear() { SetText({}, {}); }

void TDocumentView::SetText(const QByteArray& bytes, TextFormat format)
{
    FText = bytes;
    FFormat = format;
    FEditor->setPlainText(kelvo::documents::DecodeText(FText, FFormat.encoding));
    FEditor->moveCursor(QTextCursor::Start);
    FEditor->ensureCursorVisible();
}

void TDocumentView::LoadFromFile(const QString& path)
{
    const kelvo::documents::TextDocument document = kelvo::documents::LoadDocument(path);
    SetText(document.text, document.format);
}

void TDocumentView::SaveToFile(const QString& path) const
{
    kelvo::documents::SaveDocument(path, FText, FFormat);
}

void TDocumentView::SetWordWrap(bool on)
{
    FEditor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TDocumentView::WordWrap() const { return FEditor->lineWrapMode() != QPlainTextEdit::NoWrap; }

// The view keeps Tab, with or without Shift or Ctrl, so the key never moves the focus out
// of it nor switches pages; being read-only it does nothing with it.
bool TDocumentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEditor && IsTabKey(*event)) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
