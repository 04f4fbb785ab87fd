#pragma once
// Every file the program writes (preferences, word lists, history, exports) goes through
// here: the bytes go to a new file beside the target, every write and the flush to disk
// are checked, and only then is it renamed over the target. On any failure the target
// keeps its old content and the caller gets the reason to report.

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace platform {

// Replaces the file at path with bytes. mode is the new file's permission bits (the
// preferences and the lists are the user's own: 0600 unless an export asks otherwise).
// Links are followed to their end; what stands there must be a file or nothing (a FIFO or
// a socket at path itself is replaced too). Returns false with the reason when anything
// failed; the old file is then untouched.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason, mode_t mode = 0600);

// Keeps bytes that a file cannot hold (what a read left unread, what a save left out) in a
// file of their own beside it, "<path>.rest", written as above: never over another copy
// that holds other bytes (then "<path>.rest2", ...), while one that holds these is kept
// as it is. A copy that replaceable accepts (given its name and size) is one the caller
// made before for the same purpose, and is written over. Gives the copy's path; false with
// the reason when none could be written.
bool KeepCopyBeside(const QString& path, const QByteArray& bytes, QString* copyPath, QString* reason,
                    const std::function<bool(const QString& copy, qint64 size)>& replaceable = {});

}  // namespace platform
