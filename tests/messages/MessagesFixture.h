#pragma once
// The program with its main window, and messages added to the list the way a fetch adds
// them: the row with its first cells, then the message table, the date, size and
// attachment cells and the class.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/mail/EmailMessage.h"
#include "tests/support/TestSupport.h"

#include <QColor>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

inline QByteArray FixtureMessage(const QString& name) {
  QFile f(QStringLiteral(KG_SOURCE_DIR "/tests/fixtures/messages/") + name);
  if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no fixture " << name.toStdString();
  return f.readAll();
}

// The colour of the character at pos of a shown text.
inline QColor ColourAt(const platform::DesktopTextArea* area, int pos) {
  const QColor c = area->StyleAt(pos).colour;
  return c.isValid() ? c : area->TextColor();
}

// The tables that decoding and showing a message read, and one account "Home".
inline void PrepareMessageTable(WinMain& w) {
  App::instance().CreerTabCodes();
  w.CreerTabDecHor();
  w.NbLignChargees = 20;
  w.UserCpte = QStringList{QStringLiteral("Home")};
  w.UserEmail = QStringList{QStringLiteral("claire@example.org")};
  w.NbMessage = QList<int>{-1};
}

// Adds a row for the message as a fetch does and answers its row index; the class from
// isSpam.
inline int AddListedMessage(WinMain& w, const QByteArray& raw, int account = 0, bool headerCut = false) {
  platform::EmailMessage msg = platform::EmailMessage::Parse(raw);
  msg.setHeaderCut(headerCut);
  auto* list = w.ListBoxMessages();
  const int no = int(w.EmailNo.size()) + 1;
  list->AddRow(QStringList{QString(), QString::number(no), QString::number(no), w.UserCpte.value(account),
                           platform::DecodeHeaderText(msg.FromAddress()), platform::DecodeHeaderText(msg.Subject()),
                           QString(), QString(), QString(), QString::number(account), QString(), QString(), QString()});
  const int row = list->LastAddedRowIndex();
  w.CreerTabEmail(msg, false);
  const int k = no - 1;
  list->setCellTextAt(row, 6, w.Date_ft(w.EmailDate[k], false, true));
  list->setCellTextAt(row, 7, w.EmailTaille[k]);
  const int r = w.isSpam(row, false, false, false);
  const QString cls = r == 0 ? QStringLiteral("spam") : r == 2 ? QStringLiteral("connu") : QStringLiteral("inco");
  list->setCellTextAt(row, 10, cls);
  list->setCellTextAt(row, 11, cls);
  ++w.NbTousMess;
  if (account < w.NbMessage.size()) w.NbMessage[account] = std::max(0, w.NbMessage[account]) + 1;
  return row;
}

class MessagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The module state as at the program's start, whatever an earlier case left.
    Startup::InitModules();
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
    PrepareMessageTable(w());
  }
  void TearDown() override {
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
  }
  WinMain& w() { return WinMain::instance(); }

  int Add(const QByteArray& raw, int account = 0, bool headerCut = false) {
    return AddListedMessage(w(), raw, account, headerCut);
  }

  // A small message with these header lines and body.
  static QByteArray Message(const QByteArray& headers, const QByteArray& body) {
    return headers + "\r\n\r\n" + body;
  }

  void SetLists(const QStringList& block, const QStringList& pass) {
    auto* b = w().ListBoxMotsBloquer();
    auto* p = w().ListBoxMotsPasser();
    b->RemoveAllRows();
    p->RemoveAllRows();
    for (const QString& s : block) b->AddRow(s);
    for (const QString& s : pass) p->AddRow(s);
    w().NbBloquer = b->RowCount();
    w().NbPasser = p->RowCount();
  }

private:
  std::unique_ptr<App> app_;
};
