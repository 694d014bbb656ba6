#pragma once
// TDocumentView: a read-only view of one document. It keeps the document as bytes with the
// format they are shown in and decodes only what it shows. How the text is drawn stays
// behind this interface.

#include "DocumentFile.h"
#include "view/DocumentBytes.h"

#include <QByteArrayView>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class TTextCanvas;

class TDocumentView : public QWidget {
    Q_OBJECT

public:
    explicit TDocumentView(QWidget* parent = nullptr);

    // Empties the view; the format goes back to the default one.
    void Clear();
    // Valid until the text is next replaced.
    QByteArrayView Text() const { return FText.View(); }
    kelvo::documents::TTextFormat Format() const { return FFormat; }
    // Replaces the whole text; the selection goes and the view shows the beginning. The view
    // takes the bytes over without copying them.
    void SetText(QByteArray bytes, kelvo::documents::TTextFormat format);
    void AdoptText(std::string&& bytes, kelvo::documents::TTextFormat format);
    // Replaces the whole text by what write puts into the bytes it is given, empty with room
    // for at least room bytes: the memory of the text shown when the view took it over as a
    // std::string of that room, so that writing a new text again and again takes no new memory
    // each time, else new memory. If write throws, the view is empty where its memory was
    // taken and as it was otherwise.
    void RewriteText(
        std::size_t room, const std::function<void(std::string& bytes)>& write, kelvo::documents::TTextFormat format);

    // Loads through kelvo::documents::LoadDocument, like SetText. Throws TDocumentError;
    // on failure the view stays as it was.
    void LoadFromFile(const QString& path);
    // Saves through kelvo::documents::SaveDocument: gives the number of characters written as
    // look-alikes or "?". Throws TDocumentError.
    std::size_t SaveToFile(const QString& path) const;

    // Off at start. With wrap on, long lines continue on the next rows and there is no
    // horizontal scroll bar.
    void SetWordWrap(bool on);
    bool WordWrap() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(TDocumentBytes bytes, kelvo::documents::TTextFormat format);

    TTextCanvas* FCanvas;
    TDocumentBytes FText;
    kelvo::documents::TTextFormat FFormat;
};
