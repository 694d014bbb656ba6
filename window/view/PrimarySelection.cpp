/*
 * Hands the clipboard an object that remembers the canvas and two places in it instead of the
 * text. The first request for plain text decodes what lies between them and keeps it for later
 * requests. Because the places mean something only in the text they were taken from, an offer has
 * to be withdrawn before that text changes.
 */
#include "view/PrimarySelection.h"

#include "view/TextCanvas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace {

const QString PlainText = QStringLiteral("text/plain");

// The selection of a view as it was when offered, decoded on the first request only.
class TOfferedSelection : public QMimeData {
public:
    explicit TOfferedSelection(const TTextCanvas& canvas)
        : FCanvas(&canvas), FStart(canvas.SelectionStart()), FEnd(canvas.SelectionEnd())
    {
    }

    const TTextCanvas* Canvas() const { return FCanvas; }

    QStringList formats() const override { return {PlainText}; }
    bool hasFormat(const QString& type) const override { return type == PlainText; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type != PlainText || !FCanvas)
            return {};
        if (FText.isNull())
            FText = FCanvas->TextBetween(FStart, FEnd);
        return FText;
    }

private:
    // Turns null when the canvas is destroyed, after which requests get an empty variant.
    QPointer<const TTextCanvas> FCanvas;
    TTextPos FStart;
    TTextPos FEnd;
    mutable QString FText;
};

} // namespace

namespace kelvo::window {

void OfferSelection(const TTextCanvas& canvas)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the new object and deletes it when it is replaced or
    // cleared.
    if (clipboard->supportsSelection() && canvas.SelectionStart() != canvas.SelectionEnd())
        clipboard->setMimeData(new TOfferedSelection(canvas), QClipboard::Selection);
}

void WithdrawSelection(const TTextCanvas& canvas)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !clipboard->ownsSelection())
        return;
    // The program may own the selection through another view or another kind of data, which must
    // stay.
    const auto* offered = dynamic_cast<const TOfferedSelection*>(clipboard->mimeData(QClipboard::Selection));
    if (offered && offered->Canvas() == &canvas)
        clipboard->clear(QClipboard::Selection);
}

} // namespace kelvo::window
