/*
 * Gives the message-table code one mapping between class literals, codes and dot pictures, and one
 * word matcher held in a static pointer and built from the window's two list boxes. Count texts
 * are stored here before they go to the details window, so the last ones can be read back.
 */
#include "pop3/WinDetails.h"
#include "messages/MessagesShared.h"

#include "app/Resources.h"
#include "mainwindow/WinMain.h"
#include "messages/WordMatcher.h"

namespace Messages {

int ClassCode(const QString& name) {
  if (name == QLatin1String("spam")) return 0;
  if (name == QLatin1String("inco")) return 1;
  if (name == QLatin1String("connu")) return 2;
  return -1;
}

QString ClassName(int code) {
  return code == 0 ? QStringLiteral("spam") : code == 2 ? QStringLiteral("connu") : QStringLiteral("inco");
}

QPixmap ClassPicture(int code) {
  return code == 0 ? PtitPointRouge() : code == 2 ? PtitPointVert() : PtitPointGris();
}

namespace {
QStringList column0(platform::DesktopListBox* list, int count) {
  QStringList words;
  // The counter may be larger than the list or negative; it is cut to the rows present, and a
  // negative one gives no words.
  count = std::min(count, list->RowCount());
  words.reserve(std::max(0, count));
  for (int r = 0; r < count; ++r) words.append(list->CellTextAt(r, 0));
  return words;
}

QString gSpamText, gSpamTip;
}  // namespace

std::shared_ptr<const WordMatcher> SharedWordMatcher(WinMain& window) {
  static std::shared_ptr<WordMatcher> matcher;
  const QStringList block = column0(window.ListBoxMotsBloquer(), window.NbBloquer);
  const QStringList pass = column0(window.ListBoxMotsPasser(), window.NbPasser);
  // Changed words get a new object instead of altering the old one, so a caller still holding the
  // earlier pointer keeps matching with its own words.
  if (!matcher || !matcher->holds(block, pass)) {
    auto fresh = std::make_shared<WordMatcher>();
    fresh->setWords(block, pass);
    matcher = std::move(fresh);
  }
  return matcher;
}

void ShowSpamCount(const QString& labelText) {
  gSpamText = labelText;
  WinDetails::instance().StaticTextNbSpam()->setText(labelText);
}
void ShowSpamCountHelpTag(const QString& helpTag) {
  gSpamTip = helpTag;
  WinDetails& details = WinDetails::instance();
  details.AffMasqHelpTag(details.StaticTextNbSpam()->Name(), helpTag);
}

QString LastSpamCountText() { return gSpamText; }
QString LastSpamCountHelpTag() { return gSpamTip; }

}  // namespace Messages
