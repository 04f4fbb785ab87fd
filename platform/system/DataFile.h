#pragma once
// Reading a data file whole (preferences, word lists, history) without ever waiting and
// without reading past a bound: what stands at the name, links followed, must be a
// regular file. A folder, a FIFO, a socket or a device is refused before a byte is read
// (opening a FIFO for reading would wait for a writer; a device may never end), and a
// file longer than the bound is refused whole.

#include <QByteArray>
#include <QString>

namespace platform {

struct DataFileRead {
  enum Outcome { Read, Missing, NotAFile, TooLarge, Failed };
  Outcome outcome = Failed;
  QByteArray bytes;  // Read: the whole file; Failed: what came before the failure
  bool ok() const { return outcome == Read; }
};

// The file at path when, links followed, it is a regular file of at most maxBytes.
DataFileRead ReadDataFile(const QString& path, qsizetype maxBytes);

// Whether path, links followed, names a regular file.
bool IsRegularFile(const QString& path);

}  // namespace platform
