/*
 * Lowers this process's soft RLIMIT_FSIZE to the given bytes while the object lives, keeping the
 * hard limit, and puts the old soft limit back when it is destroyed; Reason gives strerror's text
 * for EFBIG.
 */
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("getrlimit");
    m_oldSoft = limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_oldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
}

QString FileSizeLimit::Reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }
