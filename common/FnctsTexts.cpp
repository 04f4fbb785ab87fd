/*
 * Walks from marker to marker to the start of the wanted piece and cuts it out, up to the next
 * marker or the end of the text.
 */
#include "common/FnctsTexts.h"
#include "common/Fncts.h"

#include "platform/core/MessageDialog.h"

namespace Fncts {

QString FracTexte(const QString& text, int part) {
  static const QString marker = QStringLiteral("¿%");
  if (part >= 1) {
    qsizetype from = 0;
    // For "a¿%b" and part 2 one marker is passed, from becomes 3 and the result is "b".
    for (int i = 1; i < part; ++i) {
      const qsizetype at = text.indexOf(marker, from);
      if (at < 0) {
        from = -1;
        break;
      }
      from = at + marker.size();
    }
    if (from >= 0) {
      const qsizetype end = text.indexOf(marker, from);
      return end < 0 ? text.mid(from) : text.mid(from, end - from);
    }
  }
  platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nFracTexte. Partie = ") +
                       QString::number(part) + QStringLiteral("\n \n") + text);
  return QString();
}

}  // namespace Fncts
