#include "dialogs/FileDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

namespace {

struct TFileType {
    QString name;
    QStringList patterns;
};

// "*.*" stands for every file, one without an extension included; Qt would read it literally.
const QList<TFileType>& FileTypes()
{
    static const QList<TFileType> types{
        {QStringLiteral("텍스트 파일(*.txt)"), {QStringLiteral("*.txt")}},
        {QStringLiteral("모든 파일(*.*)"), {QStringLiteral("*")}},
    };
    return types;
}

QStringList FileTypeNames()
{
    QStringList names;
    for (const TFileType& type : FileTypes())
        names << type.name;
    return names;
}

// A part of Qt's dialog, by the object name Qt gives it.
template <class T>
T* DialogPart(const QFileDialog* dialog, const char* name)
{
    T* part = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!part)
        qFatal("The file dialog has no part %s", name);
    return part;
}

} // namespace

TFileDialog::TFileDialog(QWidget* parent, AcceptMode mode)
    : QFileDialog(parent)
{
    setOption(DontUseNativeDialog);
    setAcceptMode(mode);
    setFileMode(AnyFile); // a typed name need not exist
    setDefaultSuffix(QStringLiteral("txt"));
    setNameFilters(FileTypeNames());
    FFileTypeCombo = DialogPart<QComboBox>(this, "fileTypeCombo");
    FFileNameEdit = DialogPart<QLineEdit>(this, "fileNameEdit");
    FFiles = DialogPart<QFileSystemModel>(this, "qt_filesystem_model");
    // Emitted only for a confirmed choice, with the first file when several were chosen.
    connect(this, &QFileDialog::fileSelected, this, [this](const QString& file) { FFileName = file; });
    // Qt's own handler would apply "*.*" literally and, in a save dialog, turn "a.txt" into "a.*".
    disconnect(FFileTypeCombo, &QComboBox::activated, this, nullptr);
    connect(FFileTypeCombo, &QComboBox::activated, this, &TFileDialog::UseFileType);
}

bool TFileDialog::Execute()
{
    FFileTypeCombo->setCurrentIndex(FFileType);
    UseFileType(FFileType);
    if (!FInitialDir.isEmpty())
        setDirectory(FInitialDir);
    ShowFileName();
    const bool confirmed = exec() == Accepted;
    // Escape, or the close box, with the list open.
    HideCompletions();
    if (!confirmed)
        return false;
    FFileType = FFileTypeCombo->currentIndex();
    return true;
}

// Enter in the name completion's list confirms the dialog but leaves the list open. A list
// still open while the dialog closes makes the window system take the main window for
// inactive afterwards, and screen readers fall silent on it; as the dialog lives on, the list
// would also stay on screen and hold the input.
void TFileDialog::accept()
{
    HideCompletions();
    QFileDialog::accept();
}

void TFileDialog::HideCompletions()
{
    FFileNameEdit->completer()->popup()->hide();
}

QString TFileDialog::TypedName() const
{
    return FFileNameEdit->text();
}

void TFileDialog::UseFileType(int index)
{
    FFiles->setNameFilters(FileTypes().at(index).patterns);
}

void TFileDialog::ShowFileName()
{
    if (FFileName.isEmpty())
        FFileNameEdit->clear();
    else
        selectFile(FFileName);
}

TOpenDialog::TOpenDialog(QWidget* parent)
    : TFileDialog(parent, AcceptOpen)
{
    setWindowTitle(QStringLiteral("문서파일 선택(여러게 선택가능)"));
    // The mode that lets a typed name through selects one file only; its views take several.
    for (const char* view : {"listView", "treeView"})
        DialogPart<QAbstractItemView>(this, view)->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// The name of anything that exists as typed without an extension (a file, a pipe, a device,
// a link) means that rather than the name with the default extension.
void TOpenDialog::accept()
{
    const QString suffix = defaultSuffix();
    const QString typed = TypedName();
    const QFileInfo named(directory().filePath(typed));
    const bool existsAsTyped = !typed.isEmpty() && (named.exists() || named.isSymLink());
    if (existsAsTyped)
        setDefaultSuffix({});
    TFileDialog::accept();
    setDefaultSuffix(suffix);
}

TSaveDialog::TSaveDialog(QWidget* parent)
    : TFileDialog(parent, AcceptSave)
{
}
