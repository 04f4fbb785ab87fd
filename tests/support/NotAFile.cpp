/*
 * Replaces a file at a path with a FIFO, a link to a zero device or a bound UNIX socket, reports
 * failures as gtest expectations, and names each kind for messages.
 */
#include "tests/support/NotAFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace kgtest {

QString MakeNotAFile(NotAFile kind, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  // mkfifo, symlink and bind all refuse a name already taken. Where a link stands, only the link
  // goes, not what it points to.
  QFile::remove(path);
  const QByteArray name = QFile::encodeName(path);
  switch (kind) {
    case NotAFile::Fifo:
      EXPECT_EQ(::mkfifo(name.constData(), 0600), 0) << path.toStdString();
      break;
    case NotAFile::LinkToDevZero: {
      const QString own = path + QStringLiteral(" zero device");
      QFile::remove(own);
      // Making a device node takes privilege: an ordinary user's call fails and the link then
      // leads to /dev/zero itself.
      const bool made = ::mknod(QFile::encodeName(own).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
      EXPECT_TRUE(made || ::geteuid() != 0) << "a test run as root keeps its writes off /dev";
      EXPECT_TRUE(QFile::link(made ? own : QStringLiteral("/dev/zero"), path)) << path.toStdString();
      break;
    }
    case NotAFile::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The strict comparison leaves a byte for the closing zero: with the 108 bytes of sun_path
      // on Linux, a name may have 107.
      EXPECT_LT(size_t(name.size()), sizeof address.sun_path) << path.toStdString();
      std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      // The socket's file stays once it is closed.
      EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path.toStdString();
      ::close(fd);
      break;
    }
  }
  return path;
}

const char* Describe(NotAFile kind) {
  switch (kind) {
    case NotAFile::Fifo: return "FIFO";
    case NotAFile::LinkToDevZero: return "link to /dev/zero";
    case NotAFile::Socket: return "socket";
  }
  return "";
}

}  // namespace kgtest
