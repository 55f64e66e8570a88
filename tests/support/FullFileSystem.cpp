#include "support/FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
// The refusing stand-in: armed for one folder, with the bytes it still takes.
std::atomic<bool> g_armed{false};
std::mutex g_lock;
std::string g_folder;   // with a trailing "/"
long long g_room = 0;

template <typename F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// How many of n bytes a write to fd may put down: n outside the folder, else what is left
// of the room; -1 with ENOSPC when nothing is.
long long Allowed(int fd, size_t n)
{
    if (!g_armed.load())
        return (long long)n;
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t len = readlink(proc.c_str(), link, sizeof link - 1);
    if (len <= 0)
        return (long long)n;
    link[len] = 0;
    std::lock_guard<std::mutex> hold(g_lock);
    if (std::string(link).rfind(g_folder, 0) != 0)
        return (long long)n;
    if (n == 0)
        return 0;
    if (g_room <= 0) {
        errno = ENOSPC;
        return -1;
    }
    const long long take = std::min<long long>(g_room, (long long)n);
    g_room -= take;
    return take;
}
} // namespace

// The C library's writes, refused in the armed folder once its room is used up.
extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const long long allowed = Allowed(fd, n);
    return allowed < 0 ? -1 : next(fd, buf, size_t(allowed));
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const long long allowed = Allowed(fd, n);
    return allowed < 0 ? -1 : next(fd, buf, size_t(allowed), at);
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    return pwrite64(fd, buf, n, off64_t(at));
}

extern "C" ssize_t writev(int fd, const iovec* iov, int count)
{
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("writev");
    size_t n = 0;
    for (int i = 0; i < count; ++i)
        n += iov[i].iov_len;
    const long long allowed = Allowed(fd, n);
    if (allowed < 0)
        return -1;
    if (size_t(allowed) == n)
        return next(fd, iov, count);
    // Part of the vector only: its first bytes, one block at a time.
    static const auto plain = Next<ssize_t (*)(int, const void*, size_t)>("write");
    ssize_t done = 0;
    for (int i = 0; i < count && done < allowed; ++i) {
        const size_t part = std::min<size_t>(iov[i].iov_len, size_t(allowed - done));
        const ssize_t w = plain(fd, iov[i].iov_base, part);
        if (w <= 0)
            return done > 0 ? done : w;
        done += w;
    }
    return done;
}

FullFileSystem::FullFileSystem(const QString& folder, qint64 size)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{
    QDir().mkpath(m_folder);
    // A small tmpfs where this process may mount; the environment can forbid it.
    const QByteArray options = "size=" + QByteArray::number((size + 1023) / 1024) + "k";
    if (qEnvironmentVariableIsEmpty("QCOLORIMETER_TEST_NO_MOUNT"))
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

FullFileSystem::~FullFileSystem()
{
    Free();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void FullFileSystem::Fill(qint64 room)
{
    if (!m_mounted) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_folder = QFile::encodeName(m_folder).toStdString() + "/";
        g_room = room;
        g_armed = true;
        return;
    }
    // Filler files until only the room is left (the last block a partial one).
    struct statvfs s {};
    const QByteArray block(4096, 'f');
    for (int n = 0; statvfs(QFile::encodeName(m_folder).constData(), &s) == 0; ++n) {
        const qint64 free = qint64(s.f_bavail) * qint64(s.f_frsize);
        if (free <= room)
            break;
        QFile filler(m_folder + QStringLiteral("/.filler%1").arg(n));
        if (!filler.open(QIODevice::WriteOnly))
            break;
        qint64 want = free - room;
        while (want > 0) {
            const qint64 w = filler.write(block.constData(), std::min<qint64>(want, block.size()));
            if (w <= 0 || !filler.flush())
                break;
            want -= w;
        }
        filler.close();
    }
}

void FullFileSystem::Free()
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_armed = false;
    }
    if (m_mounted)
        for (const QString& name : QDir(m_folder).entryList({QStringLiteral(".filler*")}, QDir::Files | QDir::Hidden))
            QFile::remove(m_folder + "/" + name);
}

// The words a file's error string gives: Qt says this one in its own English on every desktop,
// where the C library would say it in the desktop's language.
QString FullFileSystem::Reason() { return qt_error_string(ENOSPC); }
