// Around the message text: following the web or e-mail address under the last click
// ("www @" in its contextual menu) and the two text-size popups.

#include "common/Fncts.h"
#include "mainwindow/CompanionWindows.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"

#include <QUrl>
#include <cmath>

namespace {

const QString kFollowLink = QStringLiteral("www @");

// The characters a link is made of (those a URL may hold, ASCII only).
bool isLinkCharacter(QChar c) {
  static const QString set =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~!*'();@&=+$,[]?%#:/");
  return c.unicode() < 0x80 && set.contains(c);
}

// A web address that parses strictly, with a host.
bool isWebAddress(const QString& run) {
  if (!run.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !run.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return false;
  const QUrl url(run, QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty();
}

int fontSizeOf(const QString& rowText) { return rowText.trimmed().toInt(); }

}  // namespace

bool WinMain::TxtAreaSource_MouseDown(platform::DesktopTextArea*, int x, int y) {
  ClicX = x;
  ClicY = y;
  return false;
}

bool WinMain::TxtAreaSource_ConstructContextualMenu(platform::DesktopTextArea*, platform::DesktopMenuItem* base, int,
                                                    int) {
  base->AddMenu(new platform::DesktopMenuItem(kFollowLink));
  return true;
}

bool WinMain::TxtAreaSource_ContextualMenuItemSelected(platform::DesktopTextArea* source,
                                                       platform::DesktopMenuItem* item) {
  if (item && item->Text() == kFollowLink) SuivreLien(source->Text(), source->CharacterPosition(ClicX, ClicY));
  return true;
}

void WinMain::SuivreLien(const QString& text, int position) {
  // The run of link characters around the character just before the position.
  const qsizetype n = text.size();
  const qsizetype i = qsizetype(position) - 1;
  qsizetype j = i;
  while (j >= 0 && j < n && isLinkCharacter(text.at(j))) --j;
  QString run;
  if (j < i) {
    qsizetype k = i + 1;
    while (k < n && isLinkCharacter(text.at(k))) ++k;
    run = text.mid(j + 1, k - j - 1);
  }

  // Opened by the desktop's handler, never through a shell; an address list becomes a
  // mailto link with every character that matters in a URL encoded.
  bool opened = false;
  if (isWebAddress(run)) opened = platform::ShowURL(run);
  else if (!run.isEmpty() && Fncts::ValidEmails(run, 0))
    opened = platform::ShowURL(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(run)));
  if (!opened) Fncts::BeepNbT(1);
}

void WinMain::PopupTailleTextEdField_SelectionChanged(platform::DesktopPopupMenu* popup) {
  const int newSize = fontSizeOf(popup->SelectedRowText());
  if (newSize <= 0) return;
  EditFieldBloquer()->setFontSize(newSize);
  EditFieldPasser()->setFontSize(newSize);
  // The text areas keep the same part of their text in view by themselves: their first
  // line shown stays first at the new size.
  TxtAreaSource()->setFontSize(newSize);
  if (SegButtAffLog()->SegmentAt(0)->Selected())
    if (platform::DesktopTextArea* log = CompanionWindows::LogText()) log->setFontSize(newSize);
}

void WinMain::PopupTailleTextListes_SelectionChanged(platform::DesktopPopupMenu* popup) {
  const int oldSize = ListBoxMessages()->FontSize();
  const int newSize = fontSizeOf(popup->SelectedRowText());
  if (newSize <= 0) return;
  platform::DesktopListBox* lists[] = {ListBoxMessages(), ListBoxMotsBloquer(), ListBoxMotsPasser()};
  for (platform::DesktopListBox* l : lists) l->setFontSize(newSize);
  KeepHeadingsWhole();
  const double ratio = oldSize > 0 ? double(newSize) / oldSize : 1.0;
  for (platform::DesktopListBox* l : lists) l->setScrollPosition(int(std::lround(l->ScrollPosition() * ratio)));
}
