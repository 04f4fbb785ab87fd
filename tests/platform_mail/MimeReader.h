#pragma once
// Reads a message the way a mail reader does (decoded headers, decoded part contents),
// to check what the model writes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kgtest {

class MimeReader {
public:
  struct Part {
    QString type;       // "type/subtype"
    QString encoding;   // the transfer encoding declared
    QString filename;   // decoded
    bool rfc2231Name = false;
    QByteArray content;  // decoded
  };
  explicit MimeReader(const QByteArray& message);
  // The decoded value of the first header of that name, "" when there is none.
  QString header(const char* name) const;
  const QList<Part>& parts() const { return parts_; }

private:
  QList<QPair<QByteArray, QString>> headers_;
  QList<Part> parts_;
};

}  // namespace kgtest
