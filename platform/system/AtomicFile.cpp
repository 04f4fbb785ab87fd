#include "platform/system/AtomicFile.h"

#include "platform/system/DataFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// As many links as the kernel follows in one path (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

QString ErrnoText(const char* step, int err) {
  return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(err)));
}

bool WriteAll(int fd, const QByteArray& bytes, int& err) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = EIO;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason, mode_t mode) {
  auto fail = [reason](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  // Links are followed to the end of their chain: the file the last one points to is
  // replaced, every link stays. A chain longer than the system follows is a loop.
  QString target = path;
  for (int links = 0; QFileInfo(target).isSymLink(); ++links) {
    if (links == kMaxLinks) return fail(ErrnoText("links", ELOOP) + QStringLiteral(" (") + path + QLatin1Char(')'));
    target = QFileInfo(target).symLinkTarget();
  }
  // What stands at the end of the links must be a file or nothing: the rename would put a
  // file in place of a device or of another program's FIFO or socket. A FIFO or a socket
  // at the name itself holds nothing and is replaced.
  struct stat st {};
  if (::stat(QFile::encodeName(target).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !((S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) && target == path))
    return fail(QStringLiteral("not a file: ") + target);
  QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(ErrnoText("cannot create a file beside ", errno) + target);
  int err = 0;
  const char* step = nullptr;
  if (::fchmod(fd, mode) != 0) {
    err = errno;
    step = "permissions";
  } else if (!WriteAll(fd, bytes, err)) {
    step = "write";
  } else if (::fsync(fd) != 0) {
    err = errno;
    step = "flush";
  }
  // A failed close can be the first report of a write that did not reach the disk.
  if (::close(fd) != 0 && !step) {
    err = errno;
    step = "close";
  }
  if (!step && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
    err = errno;
    step = "rename";
  }
  if (step) {
    ::unlink(temp.constData());
    return fail(ErrnoText(step, err) + QStringLiteral(" (") + target + QLatin1Char(')'));
  }
  // The rename itself reaches the disk with the folder.
  const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool KeepCopyBeside(const QString& path, const QByteArray& bytes, QString* copyPath, QString* reason,
                    const std::function<bool(const QString& copy, qint64 size)>& replaceable) {
  // Enough names for every copy a user could leave unread; past them the caller says so.
  constexpr int kNames = 100;
  for (int n = 1; n <= kNames; ++n) {
    const QString name = path + QStringLiteral(".rest") + (n > 1 ? QString::number(n) : QString());
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) continue;
      if (st.st_size == bytes.size()) {
        const DataFileRead kept = ReadDataFile(name, bytes.size());
        if (kept.ok() && kept.bytes == bytes) {
          if (copyPath) *copyPath = name;
          return true;
        }
      }
      if (!replaceable || !replaceable(name, qint64(st.st_size))) continue;
    } else if (errno != ENOENT) {
      continue;
    }
    if (!WriteFileAtomically(name, bytes, reason)) return false;
    if (copyPath) *copyPath = name;
    return true;
  }
  if (reason) *reason = QStringLiteral("no free name for a copy beside ") + path;
  return false;
}

}  // namespace platform
