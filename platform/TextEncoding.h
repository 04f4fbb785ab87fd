/*
 * Holds an encoding's name as a value to pass and compare; it converts no text itself.
 */
#pragma once
// A named text encoding. A default-constructed encoding is "nil".

#include <QString>

namespace platform {

class TextEncoding {
public:
  TextEncoding() = default;
  explicit TextEncoding(const QString& internetName) : name_(internetName) {}

  static TextEncoding UTF8() { return TextEncoding(QStringLiteral("UTF-8")); }
  static TextEncoding UTF16() { return TextEncoding(QStringLiteral("UTF-16")); }

  bool isNull() const { return name_.isEmpty(); }
  QString internetName() const { return name_; }
  // Only case is ignored: "utf-8" equals "UTF-8", but "UTF8" does not. Two nil encodings are
  // equal.
  bool operator==(const TextEncoding& o) const { return name_.compare(o.name_, Qt::CaseInsensitive) == 0; }

private:
  QString name_;
};

}  // namespace platform
