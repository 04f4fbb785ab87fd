#include "platform/system/DataFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

DataFileRead Refused(DataFileRead::Outcome outcome) {
  DataFileRead r;
  r.outcome = outcome;
  return r;
}

DataFileRead::Outcome Absent(int err) {
  return err == ENOENT || err == ENOTDIR ? DataFileRead::Missing : DataFileRead::Failed;
}

}  // namespace

DataFileRead ReadDataFile(const QString& path, qsizetype maxBytes) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // The kind is known before opening: opening a device can act on it.
  if (::stat(name.constData(), &st) != 0) return Refused(Absent(errno));
  if (!S_ISREG(st.st_mode)) return Refused(DataFileRead::NotAFile);
  if (st.st_size > maxBytes) return Refused(DataFileRead::TooLarge);
  // Should the name have become a FIFO since, the open still does not wait for a writer.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refused(Absent(errno));
  DataFileRead r;
  if (::fstat(fd, &st) != 0) {
    r.outcome = DataFileRead::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    r.outcome = DataFileRead::NotAFile;
  } else {
    // The size may have changed since: the bound holds on what is read.
    r.bytes.reserve(std::min<qsizetype>(st.st_size, maxBytes) + 1);
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r.outcome = DataFileRead::Failed;
        break;
      }
      if (n == 0) {
        r.outcome = DataFileRead::Read;
        break;
      }
      if (r.bytes.size() + n > maxBytes) {
        r.outcome = DataFileRead::TooLarge;
        break;
      }
      r.bytes.append(chunk, n);
    }
  }
  ::close(fd);
  if (r.outcome == DataFileRead::TooLarge) r.bytes.clear();
  return r;
}

bool IsRegularFile(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
