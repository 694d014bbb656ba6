#pragma once
// TDocumentView: a read-only view of one document. It keeps the document as bytes with the
// format they are shown in and decodes them only for display. How the text is drawn stays
// behind this interface.

#include "DocumentFile.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class TTextCanvas;

class TDocumentView : public QWidget {
    Q_OBJECT

public:
    explicit TDocumentView(QWidget* parent = nullptr);

    // Empties the view; the format goes back to the default one.
    void Clear();
    const QByteArray& Text() const { return FText; }
    kelvo::documents::TextFormat Format() const { return FFormat; }
    // Replaces the whole text; the selection goes and the view shows the beginning.
    void SetText(const QByteArray& bytes, kelvo::documents::TextFormat format);

    // Loads through kelvo::documents::LoadDocument, like SetText. Throws DocumentError;
    // on failure the view stays as it was.
    void LoadFromFile(const QString& path);
    // Saves through kelvo::documents::SaveDocument. Throws DocumentError.
    void SaveToFile(const QString& path) const;

    // Off at start. With wrap on, long lines continue on the next rows and there is no
    // horizontal scroll bar.
    void SetWordWrap(bool on);
    bool WordWrap() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTextCanvas* FCanvas;
    QByteArray FText;
    kelvo::documents::TextFormat FFormat;
};
