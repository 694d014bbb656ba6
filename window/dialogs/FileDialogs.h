#pragma once
// The open and save dialogs of the document commands, on Qt's own file dialog so that they
// behave the same on every platform. Each lives as long as its window and, like a dialog
// that is set up afresh from its properties at every use, starts from what its last
// confirmed use kept (file name, file type); a cancelled use keeps nothing.

#include <QFileDialog>

class QComboBox;
class QFileSystemModel;
class QLineEdit;

// Whether a volume mounted at rootPath is removable media, as e-book readers are.
bool IsRemovableVolume(const QString& rootPath);

class TFileDialog : public QFileDialog {
    Q_OBJECT

public:
    // Shows the dialog modally; true when the user confirmed a choice.
    bool Execute();

    // After a confirmed Execute the chosen full path (the first one when several were chosen);
    // before Execute the name the dialog starts with, a full path or a name in the folder.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name) { FFileName = name; }

    // The folder the next Execute starts in; empty leaves the dialog where it is.
    void SetInitialDir(const QString& folder) { FInitialDir = folder; }

    void accept() override;

protected:
    TFileDialog(QWidget* parent, AcceptMode mode);
    QString TypedName() const;
    void showEvent(QShowEvent* event) override;

private:
    void HideCompletions();
    void FitColumns();
    void UseFileType(int index);
    void ShowFileName();

    QComboBox* FFileTypeCombo;
    QLineEdit* FFileNameEdit;
    QFileSystemModel* FFiles;
    int FFileType = 0;
    QString FFileName;
    QString FInitialDir;
};

// Several files can be chosen (the first counts); a typed name need not exist.
class TOpenDialog : public TFileDialog {
    Q_OBJECT

public:
    explicit TOpenDialog(QWidget* parent);

    void accept() override;
};

// Choosing an existing file asks whether to replace it; a refusal returns to the dialog.
class TSaveDialog : public TFileDialog {
    Q_OBJECT

public:
    explicit TSaveDialog(QWidget* parent);
};
