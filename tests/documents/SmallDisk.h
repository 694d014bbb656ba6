#pragma once
// A small file system of its own (tmpfs) that can be filled up to a chosen number of free
// pages, to see what saving does when the disk is full. Mounting needs the super-user; a
// test starts with REQUIRE_SMALL_DISK to be skipped, with the reason, where it cannot mount.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    SmallDisk()
    {
        const QByteArray where = QFile::encodeName(m_dir.path());
        if (mount("kelvo-test", where.constData(), "tmpfs", 0, "size=512k,mode=0755") == 0)
            m_mounted = true;
        else
            m_why = QByteArray("cannot mount a small tmpfs to fill up (") + std::strerror(errno) + ")";
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return m_mounted; }
    const QByteArray& WhyNotMounted() const { return m_why; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString root() const { return m_dir.path(); }

    void write(const QString& name, QByteArrayView bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
            qFatal("cannot write test file %s", qPrintable(file.fileName()));
    }

    static qint64 PageSize() { return sysconf(_SC_PAGESIZE); }

    // Fills the disk with the file "fill", then gives back exactly `pages` pages.
    void LeaveFree(int pages) const
    {
        const QByteArray fill = QFile::encodeName(path(QStringLiteral("fill")));
        const int fd = ::open(fill.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            qFatal("cannot create the fill file");
        const QByteArray page(PageSize(), 'f');
        qint64 size = 0;
        ssize_t written = 0;
        while ((written = ::write(fd, page.constData(), page.size())) > 0)
            size += written;
        const qint64 pagesUsed = (size + PageSize() - 1) / PageSize();
        if (ftruncate(fd, (pagesUsed - pages) * PageSize()) != 0 || ::close(fd) != 0)
            qFatal("cannot shrink the fill file");
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QByteArray m_why;
};

// Skips the current test, saying why, when the disk is not there.
#define REQUIRE_SMALL_DISK(disk)                                                                                       \
    do {                                                                                                               \
        if (!(disk).IsMounted())                                                                                       \
            QSKIP((disk).WhyNotMounted().constData());                                                                 \
    } while (false)
