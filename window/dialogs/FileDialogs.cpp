#include "dialogs/FileDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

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

// The room a file view needs beside the side bar, at the least.
constexpr int FileViewWidth = 420;

// A mount point as the mount table writes it, with "\040" for a space and the like.
QString MountPoint(const QByteArray& written)
{
    QByteArray point;
    for (qsizetype at = 0; at < written.size(); ++at) {
        const bool escaped = written[at] == '\\' && at + 3 < written.size();
        bool octal = false;
        const int code = escaped ? written.mid(at + 1, 3).toInt(&octal, 8) : 0;
        if (octal) {
            point += char(code);
            at += 3;
        } else {
            point += written[at];
        }
    }
    return QFile::decodeName(point);
}

// The roots of the volumes mounted now: the mount table's mount points where the system keeps
// one, and the drives. No volume is asked anything: a dead one (a reader pulled out while a
// file system on it was in use) would never answer.
QStringList MountedVolumes()
{
    QStringList roots;
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (table.open(QIODevice::ReadOnly))
        for (const QByteArray& line : table.readAll().split('\n'))
            if (const QList<QByteArray> fields = line.split(' '); fields.size() > 1)
                roots << MountPoint(fields[1]);
    for (const QFileInfo& drive : QDir::drives())
        roots << drive.absoluteFilePath();
    return roots;
}

// The places an e-book's files come from and go to: the computer, home and its usual
// folders where they exist, and every removable volume mounted now.
QList<QUrl> Places()
{
    QList<QUrl> places{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())};
    for (QStandardPaths::StandardLocation folder :
        {QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation}) {
        const QString path = QStandardPaths::writableLocation(folder);
        if (!path.isEmpty() && QFileInfo(path).isDir() && QDir(path) != QDir::home())
            places << QUrl::fromLocalFile(path);
    }
    for (const QString& volume : MountedVolumes())
        if (IsRemovableVolume(volume))
            places << QUrl::fromLocalFile(volume);
    return places;
}

} // namespace

// Desktops mount removable media below /media or /run/media; on Windows each has a drive of
// its own, the system's drive being the root.
bool IsRemovableVolume(const QString& rootPath)
{
    const bool drive = rootPath.size() == 3 && rootPath[1] == u':' && rootPath[2] == u'/';
    return (drive && rootPath.compare(QDir::rootPath(), Qt::CaseInsensitive) != 0)
        || rootPath.startsWith(QStringLiteral("/media/")) || rootPath.startsWith(QStringLiteral("/run/media/"));
}

TFileDialog::TFileDialog(QWidget* parent, AcceptMode mode) : QFileDialog(parent)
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
    connect(FFiles, &QFileSystemModel::directoryLoaded, this, &TFileDialog::FitColumns);
}

bool TFileDialog::Execute()
{
    FFileTypeCombo->setCurrentIndex(FFileType);
    UseFileType(FFileType);
    if (!FInitialDir.isEmpty())
        setDirectory(FInitialDir);
    ShowFileName();
    setSidebarUrls(Places()); // a reader plugged in since the last use is there too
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

// Laid out now, the side bar is made as wide as its longest entry; the dialog grows where the
// file view would keep too little room beside it, as far as the screen allows.
void TFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    auto* sideBar = DialogPart<QListView>(this, "sidebar");
    auto* splitter = DialogPart<QSplitter>(this, "splitter");
    const int sideBarWidth = sideBar->sizeHintForColumn(0) + 2 * sideBar->frameWidth()
        + sideBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int wanted = sideBarWidth + splitter->handleWidth() + FileViewWidth;
    if (splitter->width() < wanted)
        resize(std::min(width() + wanted - splitter->width(), screen()->availableGeometry().width()), height());
    const int total = std::max(splitter->width(), wanted);
    splitter->setSizes({sideBarWidth, total - sideBarWidth - splitter->handleWidth()});
}

// The detail view's columns as wide as what they show.
void TFileDialog::FitColumns()
{
    DialogPart<QTreeView>(this, "treeView")->header()->resizeSections(QHeaderView::ResizeToContents);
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

TOpenDialog::TOpenDialog(QWidget* parent) : TFileDialog(parent, AcceptOpen)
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

TSaveDialog::TSaveDialog(QWidget* parent) : TFileDialog(parent, AcceptSave)
{
}
