#pragma once
// What may stand at a data file's name in place of a file: a FIFO (opening it for
// reading waits for a writer), a link to /dev/zero (a device that never ends), a UNIX
// socket. The link leads to a zero device of the test's own beside it when the test may
// make one (as root), so that a fault that writes through the link replaces only that,
// never the system's /dev/zero.

#include <QString>

namespace kgtest {

enum class NotAFile { Fifo, LinkToDevZero, Socket };

// Makes it at path, with its folders (whatever stood there goes); returns the path. A
// failure fails the test.
QString MakeNotAFile(NotAFile kind, const QString& path);
const char* Describe(NotAFile kind);

}  // namespace kgtest
