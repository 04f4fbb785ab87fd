// The composer's window: construction, opening and closing, the reply intake, the field
// filters and checks, the MIME types and the signature of the sending account.

#include "tests/composer/ComposerFixture.h"

#include "mainwindow/CompanionWindows.h"
#include "platform/mail/EmailMessage.h"
#include "pop3/WinSocket.h"
#include "texts/Localisation.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QTreeView>

namespace pt = platform::testing;

TEST_F(ComposerTest, ReplyCommandOpensTheComposerFilledAndCancelClosesIt) {
  bool seen = false;
  // The composer runs modally inside ComposeReply, which returns only after it closes. The checks
  // are therefore queued beforehand and run from its event loop.
  QTimer::singleShot(0, [&] {
    WinMessage* w = WinMessage::existing();
    // A failed ASSERT leaves only this lambda, not the test, so "seen" is set after it and checked
    // once ComposeReply has returned.
    ASSERT_TRUE(w);
    seen = true;
    EXPECT_EQ(w->Title(), Localisation::WinMess_Title());
    // The fixture's saved frame of {-1, 0, 0, 0} is not usable, so the default applies: 590 by
    // 500, centred at (1440 - 590) / 2 = 425.
    EXPECT_EQ(QSize(w->Width(), w->Height()), QSize(590, 500));
    EXPECT_EQ(w->Left(), (1440 - 590) / 2);
    EXPECT_EQ(w->Top(), 150);
    EXPECT_FALSE(Fncts::DrapMenu);
    ASSERT_EQ(w->PopupMenuCompte()->RowCount(), 2);
    EXPECT_EQ(w->PopupMenuCompte()->RowTextAt(1), "Work");
    EXPECT_EQ(w->PopupMenuCompte()->SelectedRowIndex(), 0);
    EXPECT_EQ(w->EditFieldDestEmail()->Text(), "bob@example.org");
    EXPECT_EQ(w->EditFieldDestEmCc()->Text(), "ann@example.org");
    EXPECT_EQ(w->EditFieldDestEmBcc()->Text(), "");
    EXPECT_EQ(w->EditFieldObjet()->Text(), "Re: Lunch");
    // The body was passed with CR LF before "Me"; the text area holds plain LF. The cursor stands
    // at 0, above the signature, ready for the answer.
    EXPECT_EQ(w->TxtAreaMessage()->Text(), "\n--\nMe");
    EXPECT_EQ(w->TxtAreaMessage()->SelectionStart(), 0);
    EXPECT_EQ(w->TxtAreaMessage()->FontSize(), 13);
    // The intake lists are emptied once read, otherwise the next reply would find this one's
    // values in them.
    EXPECT_TRUE(app().WmessDestEmail.isEmpty() && app().WmessObjet.isEmpty() && app().WmessCorpsM.isEmpty());
    EXPECT_EQ(w->PushButtonCancel()->Caption(), Localisation::Btn_Annuler());
    EXPECT_FALSE(w->ProgBarSend()->Visible());
    EXPECT_EQ(w->ListboxPJ()->Tooltip(), Localisation::ListboxPJ_HT());

    // A close request from outside is refused with one beep.
    pt::ResetBeepCount();
    w->Close();
    EXPECT_EQ(pt::BeepCount(), 1);
    EXPECT_FALSE(w->IsClosed());

    // Ticked just before closing, to see below that the choice reaches the application's EmCcMoi.
    w->CheckBoxExpCc()->setValue(true);
    w->PushButtonCancel()->Press();
    // The window is not gone yet at this point, as it closes on a timer. Both buttons go off at
    // once, so neither can be pressed a second time meanwhile.
    EXPECT_FALSE(w->PushButtonCancel()->Enabled());
    EXPECT_FALSE(w->PushButtonSend()->Enabled());
  });
  CompanionWindows::ComposeReply(0, "bob@example.org", "ann@example.org", "Re: Lunch", "\n--\r\nMe", 13);
  EXPECT_TRUE(seen);
  // The frame and the menus are looked at only after the close has run its course.
  ASSERT_TRUE(closed());
  EXPECT_EQ(app().WinMessC, (WindowFrame{(1440 - 590) / 2, 150, 590, 500}));
  EXPECT_TRUE(app().EmCcMoi);
  EXPECT_TRUE(Fncts::DrapMenu) << "the menus come back";
}

// A subject folded over lines, whatever blanks the fold starts with, comes to the reply
// with its words apart: the fold is one space, which the subject field keeps.
TEST_F(ComposerTest, AFoldedSubjectRepliesWithItsWordsApart) {
  // In the encoded words "_" stands for a space. "five_" therefore brings its own blank and gives
  // "five six", while "five" loses the blanks of the fold and gives "fivesix".
  struct Case {
    const char* name;
    QByteArray subject;
    QString reply;
  } cases[] = {
      {"folded with a tab", "five\r\n\tsix", "Re: five six"},
      {"folded with spaces", "five\r\n   six", "Re: five six"},
      {"folded with several tabs", "five\r\n\t\t\tsix", "Re: five six"},
      {"folded twice, with a tab and a space", "four\r\n\tfive\r\n six", "Re: four five six"},
      {"a word and plain text across a tab fold", "=?UTF-8?Q?f=C3=AFve?=\r\n\tsix", QString::fromUtf8("Re: fïve six")},
      // RFC 2047: the blanks between two encoded words go, the fold's too.
      {"two words across a tab fold", "=?UTF-8?Q?five_?=\r\n\t=?UTF-8?Q?six?=", "Re: five six"},
      {"two words across a tab fold, glued", "=?UTF-8?Q?five?=\r\n\t=?UTF-8?Q?six?=", "Re: fivesix"},
  };
  WinMain& m = main();
  auto* list = m.ListBoxMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Listed as a fetch lists it, then selected and answered with the "✎" button.
    const platform::EmailMessage msg =
        platform::EmailMessage::Parse("From: bob@example.org\r\nSubject: " + c.subject + "\r\n\r\nHi.\r\n");
    list->RemoveAllRows();
    // The subject cell is filled by the same CreerSujet a fetch uses, so the test covers the
    // decoding as well as the composer's field.
    list->AddRow(QStringList{"", "1", "1", "Home", "bob@example.org", WinSocket::CreerSujet(msg.Subject(), false), "", "1",
                             "", "", "inco", "inco", ""});
    m.NbTousMess = 1;
    list->setSelectedRowIndex(0);
    // Counted from here because the subject field beeps when it has to remove something: a tab or
    // line end left over from the fold would be heard.
    pt::ResetBeepCount();
    // The click is made with no modifier key, whatever the keyboard's real state; the setting is
    // withdrawn right after it.
    pt::SetModifiers(Qt::NoModifier);
    QString subject;
    bool seen = false;
    // Queued before the click, since the click opens the modal composer and comes back only when
    // it is closed.
    QTimer::singleShot(0, [&] {
      WinMessage* w = WinMessage::existing();
      ASSERT_TRUE(w);
      seen = true;
      subject = w->EditFieldObjet()->Text();
      w->PushButtonCancel()->Press();
    });
    QTest::mouseClick(m.PushButtRepInApp()->widget(), Qt::LeftButton);
    pt::SetModifiers(std::nullopt);
    ASSERT_TRUE(seen) << "no composer";
    ASSERT_TRUE(closed());
    EXPECT_EQ(subject.toStdString(), c.reply.toStdString());
    EXPECT_EQ(pt::BeepCount(), 0) << "the subject field had something to take out";
    // A closed composer may still exist as an object; deleting it gives the next case a new
    // window.
    delete WinMessage::existing();
  }
}

TEST_F(ComposerTest, SavedFrameIsUsedOnlyWhenWholeOnTheMainScreen) {
  // The pairs sit on either side of each limit. Top must be at least 68 and width at least 450. At
  // the right edge 990 + 450 = 1440 just fits and 991 does not; at the bottom 540 + 360 = 900 just
  // fits.
  struct Case {
    WindowFrame saved;
    bool usable;
  } cases[] = {
      {{100, 68, 450, 360}, true},  {{100, 67, 450, 360}, false},  {{100, 68, 449, 360}, false},
      {{990, 68, 450, 360}, true},  {{991, 68, 450, 360}, false},  {{100, 540, 450, 360}, true},
  };
  for (const Case& c : cases) {
    app().WinMessC = c.saved;
    WinMessage& w = open(0, "a@b.cd", "", "s", "");
    // A frame that fails in one value is dropped whole: the default replaces all four numbers, and
    // nothing is moved or resized to fit.
    const WindowFrame expected = c.usable ? c.saved : WindowFrame{(1440 - 590) / 2, 150, 590, 500};
    EXPECT_EQ((WindowFrame{std::int16_t(w.Left()), std::int16_t(w.Top()), std::int16_t(w.Width()), std::int16_t(w.Height())}),
              expected)
        << c.saved[0] << "," << c.saved[1] << "," << c.saved[2];
    delete &w;
  }
}

TEST_F(ComposerTest, IntakeFiltersTheFieldsWithOneBeepEach) {
  // 4 + 60 = 64 characters, of which the subject field keeps 55.
  const QString longSubject = "Re: " + QString(60, QLatin1Char('x'));
  WinMessage& w = open(0, "bob@example.org\t", "a\"b@example.org", longSubject, "");
  EXPECT_EQ(w.EditFieldDestEmail()->Text(), "bob@example.org");
  EXPECT_EQ(w.EditFieldDestEmCc()->Text(), "ab@example.org");
  EXPECT_EQ(w.EditFieldObjet()->Text(), longSubject.left(55));
  // One beep per field that had to change something: the tab in To, the quote in Cc and the length
  // of the subject. The empty Bcc adds none.
  EXPECT_EQ(pt::BeepCount(), 3);

  struct Typed {
    platform::DesktopTextField* field;
    QString paste;
    QString expected;
    // Double quotes are allowed in a subject but not in an address field. Three line-end
    // characters go in the second case with a single beep, so beeps count the change and not the
    // characters. The 301 letters have no separator to cut at and are simply shortened to 300.
    int beeps;
  } typed[] = {
      {w.EditFieldObjet(), "say \"hi\"", "say \"hi\"", 0},
      {w.EditFieldObjet(), "one\ntwo\r\nthree", "onetwothree", 1},
      {w.EditFieldDestEmBcc(), "x\"y@z.org", "xy@z.org", 1},
      {w.EditFieldDestEmBcc(), QString(301, QLatin1Char('a')), QString(300, QLatin1Char('a')), 1},
  };
  for (const Typed& t : typed) {
    pt::ResetBeepCount();
    t.field->setText(t.paste);
    EXPECT_EQ(t.field->Text(), t.expected);
    EXPECT_EQ(pt::BeepCount(), t.beeps) << t.paste.toStdString();
  }
}

TEST_F(ComposerTest, SendChecksTheFieldsAndShowsTheFirstProblem) {
  struct Case {
    const char* to;
    const char* cc;
    const char* subject;
    int account;
    const char* shownTo;
    // Null means that the fields are accepted and the send starts. Runs of blanks or commas
    // between addresses become " , ", and a name around "<...>" is dropped. A semicolon does not
    // separate, so that text is refused as it stands. An unclosed "<" leaves "#" in the field.
    const char* message;  // what the dialog names after the label
  } cases[] = {
      {"a@b.org  c@d.org", "", "s", 0, "a@b.org , c@d.org", nullptr},
      {"Bob <a@b.org>,,c@d.org", "", "", 0, "a@b.org , c@d.org", "subject"},
      {"a@b.org;c@d.org", "", "s", 0, "a@b.org;c@d.org", "to"},
      {"<a@b.org", "", "s", 0, "#", "to"},
      {"", "", "s", 0, "", "to"},
      {"a@b.org", "bad", "s", 0, "a@b.org", "cc"},
  };
  for (const Case& c : cases) {
    // Attachments are held by the application and outlive the window, so they are cleared for each
    // case.
    app().WmessPJ.clear();
    WinMessage& w = open(c.account, "", "", "", "");
    w.EditFieldDestEmail()->setText(c.to);
    w.EditFieldDestEmCc()->setText(c.cc);
    w.EditFieldObjet()->setText(c.subject);
    // Set before Send is pressed, so that an accepted case turns to a local port where no server
    // is expected and no mail leaves.
    w.WM_SocketSMTP()->setPort(1);
    kgtest::ScriptedDialogs dialogs;
    if (c.message) {
      const QString m = c.message;
      dialogs.answer(1, [m, &w](const pt::DialogRequest& r) {
        if (m == "subject") {
          EXPECT_EQ(r.message, Localisation::Txt_Pas_EmObjet());
        } else if (m == "to") {
          EXPECT_TRUE(r.message.contains(Localisation::StText_Destinat() + w.EditFieldDestEmail()->Text()));
        } else if (m == "cc") {
          EXPECT_TRUE(r.message.contains(Localisation::StText_DestCc() + "bad"));
        }
      });
      w.PushButtonSend()->Press();
      // After a refusal no send is marked as running and the button is usable again, so the user
      // can correct the field and retry.
      EXPECT_FALSE(w.DrapEnvMail);
      EXPECT_TRUE(w.PushButtonSend()->Enabled());
    } else {
      // Accepted: the send starts (towards a closed port; stopped at once).
      w.PushButtonSend()->Press();
      EXPECT_TRUE(w.DrapEnvMail);
      EXPECT_EQ(w.PushButtonCancel()->Caption(), Localisation::Btn_Arreter());
      // During a send the same button carries the stop caption, and pressing it ends the send.
      w.PushButtonCancel()->Press();
      EXPECT_FALSE(w.DrapEnvMail);
    }
    // Checked for accepted and refused cases alike, as the rewriting of the field does not depend
    // on the outcome.
    EXPECT_EQ(w.EditFieldDestEmail()->Text(), c.shownTo) << c.to;
    EXPECT_EQ(dialogs.pending(), 0);
    delete &w;
  }
}

TEST_F(ComposerTest, MimeTypesByExtension) {
  // Case does not matter, but the dot does: "pdf" gives nothing where ".PDF" gives a type. An
  // extension that is not known gives an empty string, and a mere beginning such as ".x" or ".p"
  // is not matched to a longer one.
  const std::pair<const char*, const char*> cases[] = {
      {".PDF", "application/pdf"}, {".TIFF", "image/tiff"}, {".jfx", "image/tiff"},
      {".xlsx", "application/vnd.ms-excel"}, {".XLS", "application/vnd.ms-excel"}, {".xl", "application/vnd.ms-excel"},
      {".pptx", "application/vnd.ms-powerpoint"}, {".class", "text/plain"}, {".mp2", "video/mpeg"},
      {".vfw", "video/avi"}, {".mid", "audio/mid"}, {".x", ""}, {".p", ""}, {"", ""}, {"pdf", ""}, {".docx", ""},
      {".webp", ""},
  };
  for (const auto& [ext, type] : cases) EXPECT_EQ(WinMessage::RetTypeMimePJ(ext), type) << ext;
}

TEST_F(ComposerTest, ChangingTheAccountSwapsTheSignature) {
  // One signature per account, the third empty. The first has CR LF and the second LF, so a match
  // has to work across both kinds of line end.
  main().SignaturEm = {"--\r\nHome", "--\nWork", ""};
  main().UserCpte << "Other";
  struct Case {
    QString body;
    int to;
    // The old signature is replaced only at the very end of the text and after a line end; case is
    // ignored. With "PS" behind it, it stays and the new one is added below. "\n--\nHome"
    // disappears with its leading line end when the new account has no signature, whereas
    // "--\nHome" with nothing before it is not recognised and stays.
    QString expected;
  } cases[] = {
      {"Hi\r\n--\nHome", 1, "Hi\n--\nWork"},
      {"Hi\n--\nHOME", 1, "Hi\n--\nWork"},
      {"Hi\n--\nHome\nPS", 1, "Hi\n--\nHome\nPS\n--\nWork"},
      {"\n--\nHome", 2, ""},
      {"--\nHome", 2, "--\nHome"},
      {"Hi\n--\nHome", 0, "Hi\n--\nHome"},
  };
  for (const Case& c : cases) {
    WinMessage& w = open(0, "a@b.cd", "", "s", c.body);
    // Moved away from 0 on purpose, so that finding it at 0 afterwards proves that the change of
    // account put it there.
    w.TxtAreaMessage()->setSelectionStart(2);
    w.PopupMenuCompte()->setSelectedRowIndex(c.to);
    EXPECT_EQ(w.TxtAreaMessage()->Text(), c.to == 0 ? c.body : c.expected) << c.body.toStdString();
    EXPECT_EQ(w.TampIndex, c.to);
    // For the account already selected only the text and TampIndex are checked; the cursor is left
    // out.
    if (c.to != 0) {
      EXPECT_EQ(w.TxtAreaMessage()->SelectionStart(), 0);
    }
    delete &w;
  }
}

TEST_F(ComposerTest, AddressListsAreCutAtTheLastWholeAddress) {
  WinMessage& w = open(0, "", "", "s", "");
  // The loop stops at 294 characters and the last address adds 23, giving 317. A plain cut at 300
  // would leave "last.p", which is the piece that must not remain.
  QString list;
  while (list.size() < 290) list += "someone" + QString::number(list.size()) + "@example.org , ";
  list += "last.person@example.org";
  ASSERT_GT(list.size(), 300);
  pt::ResetBeepCount();
  w.EditFieldDestEmail()->setText(list);
  const QString kept = w.EditFieldDestEmail()->Text();
  EXPECT_LE(kept.size(), 300);
  // What is kept must be an untouched beginning of the list, so the cut may shorten it but not
  // rewrite it.
  EXPECT_TRUE(list.startsWith(kept));
  EXPECT_FALSE(kept.contains("last")) << "no piece of a cut address";
  EXPECT_TRUE(kept.endsWith(' ') || kept.endsWith(',')) << kept.toStdString();
  EXPECT_EQ(pt::BeepCount(), 1);
}

TEST_F(ComposerTest, AttachmentsAreAddedRemovedAndKeptBetweenReplies) {
  const QString a = kgtest::WriteFile(kgtest::TempHome() + "/pj/a.pdf", "A");
  const QString b = kgtest::WriteFile(kgtest::TempHome() + "/pj/b.txt", "B");
  const QString gone = kgtest::WriteFile(kgtest::TempHome() + "/pj/gone.txt", "G");
  // The item is made while the file exists and the file removed before the composer opens, as when
  // an attachment kept from an earlier reply has been deleted meanwhile.
  app().WmessPJ = {platform::FolderItem(gone)};
  QFile::remove(gone);
  WinMessage& w = open(0, "a@b.cd", "", "s", "");
  EXPECT_EQ(w.ListboxPJ()->RowCount(), 0) << "a file gone since is dropped without a word";
  EXPECT_TRUE(w.PushButtAddPJ()->Enabled());
  EXPECT_FALSE(w.PushButtSuppPJ()->Enabled());

  {
    kgtest::ScriptedDialogs dialogs;
    // The answers are used in the order given, one for each press of the add button.
    dialogs.answerPath(a).answerPath(b).answerPath(a);
    for (int i = 0; i < 3; ++i) w.PushButtAddPJ()->Press();
  }
  ASSERT_EQ(w.ListboxPJ()->RowCount(), 3) << "the same file may be attached twice";
  // The second column numbers the rows from 00 with at least two digits: the third row is "02" and
  // the 101st, further down, "100".
  EXPECT_EQ(w.ListboxPJ()->CellTextAt(2, 1), "02");
  EXPECT_TRUE(w.PushButtSuppPJ()->Enabled());

  {
    // A folder chosen is refused with the notice.
    kgtest::ScriptedDialogs dialogs;
    // Two dialogs follow each other here: the file chooser, answered with a folder, then the
    // notice, after which the list is unchanged.
    dialogs.answerPath(kgtest::TempHome() + "/pj").answer(1, [](const pt::DialogRequest& r) {
      EXPECT_EQ(r.message, Localisation::Txt_PJqueFich());
    });
    w.PushButtAddPJ()->Press();
  }
  EXPECT_EQ(w.ListboxPJ()->RowCount(), 3);

  // Rows 0 and 2 are removed by one press. The row left between them must be b.txt, numbered again
  // as "00", so removing the first must not shift which row is taken next.
  w.ListboxPJ()->setRowSelectedAt(0, true);
  w.ListboxPJ()->setRowSelectedAt(2, true);
  w.PushButtSuppPJ()->Press();
  ASSERT_EQ(w.ListboxPJ()->RowCount(), 1);
  EXPECT_EQ(w.ListboxPJ()->CellTextAt(0, 0), "b.txt");
  EXPECT_EQ(w.ListboxPJ()->CellTextAt(0, 1), "00");
  pt::ResetBeepCount();
  w.PushButtSuppPJ()->Press();
  EXPECT_EQ(pt::BeepCount(), 1) << "nothing selected";
  // The attachments live in the application's WmessPJ and not in the window, which is why a new
  // composer still lists the one that was left.
  delete &w;
  WinMessage& again = open(0, "a@b.cd", "", "s", "");
  EXPECT_EQ(again.ListboxPJ()->RowCount(), 1);

  // The limit of 101 files.
  app().WmessPJ.clear();
  // Two more than the limit: rows 0 to 100 are kept, one dialog tells of the cut, and the add
  // button goes off because the list is full.
  for (int i = 0; i < 103; ++i) app().WmessPJ << platform::FolderItem(b);
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1);
    again.UpdtListPJ(true);
  }
  EXPECT_EQ(again.ListboxPJ()->RowCount(), 101);
  EXPECT_EQ(again.ListboxPJ()->CellTextAt(100, 1), "100");
  EXPECT_FALSE(again.PushButtAddPJ()->Enabled());
}

namespace {

// Sends a drag of these URLs (or of plain text) over the list, then drops it or leaves.
bool drag(WinMessage& w, const QList<QUrl>& urls, bool drop) {
  QMimeData data;
  if (urls.isEmpty()) data.setText("some text");
  else data.setUrls(urls);
  // An item view gets its drag events on its viewport, so they are sent there and not to the view
  // itself.
  QWidget* viewport = w.ListboxPJ()->view()->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  // Read before a drop or leave is sent, since the answer to the enter event decides whether
  // either follows. A refused drag gets neither, so asking for a drop has no effect then.
  const bool accepted = enter.isAccepted();
  if (drop && accepted) {
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dropped);
  } else if (accepted) {
    // Ends the accepted drag, so that the shade does not stay over the list for the next check.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
  }
  return accepted;
}

}  // namespace

TEST_F(ComposerTest, FilesDroppedOnTheListAreAttached) {
  const QString a = kgtest::WriteFile(kgtest::TempHome() + "/drop/a.pdf", "A");
  const QString link = kgtest::TempHome() + "/drop/link-to-a";
  QFile::link(a, link);
  WinMessage& w = open(0, "a@b.cd", "", "s", "");

  EXPECT_FALSE(drag(w, {}, false)) << "text is refused";
  EXPECT_FALSE(w.CanvDrag()->Visible());

  // Accepted: the shade covers the list until the drag leaves.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(a)});
  // Sent by hand because drag() finishes the drag before it returns, and the shade has to be seen
  // while the drag is still over the list.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.ListboxPJ()->view()->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(w.CanvDrag()->Visible());
  EXPECT_EQ(w.CanvDrag()->Width(), w.ListboxPJ()->Width());
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(w.ListboxPJ()->view()->viewport(), &leave);
  EXPECT_FALSE(w.CanvDrag()->Visible());

  // A missing item, a file, a link and a folder: the folder and the missing item are
  // dropped with the notice; the link gives its target.
  {
    kgtest::ScriptedDialogs dialogs;
    // A single notice is expected for the two refused items together.
    dialogs.answer(1, [](const pt::DialogRequest& r) { EXPECT_EQ(r.message, Localisation::Txt_PJqueFich()); });
    EXPECT_TRUE(drag(w,
                     {QUrl::fromLocalFile(kgtest::TempHome() + "/drop/none"), QUrl::fromLocalFile(a),
                      QUrl::fromLocalFile(link), QUrl::fromLocalFile(kgtest::TempHome() + "/drop")},
                     true));
  }
  // The plain file and the link's target are the same file, and both are kept. The canonical path
  // is used for comparison because the temporary folder's own path may contain links.
  ASSERT_EQ(app().WmessPJ.size(), 2);
  EXPECT_EQ(app().WmessPJ[1].NativePath(), QFileInfo(a).canonicalFilePath());
  EXPECT_FALSE(w.CanvDrag()->Visible());

  // While a send runs the add button is off: drags are refused.
  w.PushButtAddPJ()->setEnabled(false);
  EXPECT_FALSE(drag(w, {QUrl::fromLocalFile(a)}, true));
  EXPECT_EQ(app().WmessPJ.size(), 2);
}

TEST_F(ComposerTest, HelpTagsFollowTheSettingAndTheOverlayLabelIsMade) {
  {
    Fncts::AffHelpTag = false;
    // The setting is read when the window is built, so it is changed before open() and the window
    // is deleted before the second half.
    WinMessage& w = open(0, "a@b.cd", "", "s", "");
    EXPECT_EQ(w.ListboxPJ()->Tooltip(), "");
    // The label is reached by an index: 1 gives it, hidden at first, and 2 gives null.
    ASSERT_TRUE(w.LabBlockUI(1));
    EXPECT_EQ(w.LabBlockUI(1)->Name(), "LabBlockUI");
    EXPECT_FALSE(w.LabBlockUI(1)->Visible());
    EXPECT_FALSE(w.LabBlockUI(2));
    delete &w;
  }
  Fncts::AffHelpTag = true;
  WinMessage& w = open(0, "a@b.cd", "", "s", "");
  EXPECT_EQ(w.ListboxPJ()->Tooltip(), Localisation::ListboxPJ_HT()) << "restored from the store";
}
