// The judging of the version file: its form, the version compared for equality only, the
// notes, and the dialogs of a check asked by the user or made automatically.

#include "common/Fncts.h"
#include "platform/core/Application.h"
#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using platform::testing::DialogRequest;

// The history address expected in the button test differs from this one only in its ending,
// "_V.txt" against "_AffV.html", so the two have to be changed together.
const QString kAddress = QStringLiteral("https://updates.example.org/Vorn/NtVers/Kestrelgate_V.txt");

// Judges address + LF + content (or the error text alone) as the timer's action does.
bool Judge(const QString& text) {
  // The text goes in through a shared static and not as an argument, so it must be set before the
  // call.
  Fncts::TexteVerMaJ = text;
  // The running version is given bare, "3.3.1", while a reply writes it as "v.3.3.1". The result
  // is false once the text has been judged, whatever the verdict, and true when the judging has to
  // wait.
  return Fncts::VrfVerMaJ("3.3.1", "up to date", "new version", "impossible", "OK", "History", "Web site", "Close");
}

class UpdateReply : public ::testing::Test {
protected:
  void SetUp() override {
    // Without this the judging is put off: the call returns true and leaves the text where it is.
    Fncts::DrapMenu = true;
    Fncts::DrapDiagBox = false;
    // True stands for a check asked by the user, where each outcome gets a dialog. A judging also
    // sets it back to true, so a test of the automatic check must clear it first.
    Fncts::AlertVerAjour = true;
    // Beeps and opened pages are counted outside the fixture and would carry over from an earlier
    // test.
    platform::testing::ResetBeepCount();
    platform::testing::ClearOpenedUrls();
  }
};

TEST_F(UpdateReply, TheReplyIsReadAsTheVersionFileSays) {
  struct Case {
    const char* name;
    QString content;
    QString message;      // dialog expected when the user asked
    QString explanation;
  };
  const QString head = "Release Notes 3.4\nhttps://dl.example.org/k.zip\n";
  // For a new version the explanation is the version line, a line end and the notes, even when
  // there are none, hence "v.3.3.1 \n" in the third case. An up-to-date result shows the version
  // line alone.
  const Case cases[] = {
      {"same version", head + "v.3.3.1\n", "up to date", "v.3.3.1"},
      {"capital V counts as equal", head + "V.3.3.1", "up to date", "V.3.3.1"},
      {"a trailing space is another version", head + "v.3.3.1 \n", "new version", "v.3.3.1 \n"},
      {"a lower version is new too", head + "v.2.0\n-- old", "new version", QString::fromUtf8("v.2.0\n• old")},
      {"bullets, and line ends at the end dropped", head + "v.3.4\n-- first -- second\nthird\n\n\n", "new version",
       QString::fromUtf8("v.3.4\n• first\n• second\nthird")},
      {"NextVers moves the version line to line 5", head + "NextVers: 3.5\nsoon\nv.3.4\nnotes", "new version",
       "v.3.4\nnotes"},
      {"NextVers on line 4 is a note", head + "v.3.4\nNextVers: 3.5", "new version", "v.3.4\nNextVers: 3.5"},
      {"CR line ends", "Release Notes\rhttps://dl.example.org\rv.3.3.1\r", "up to date", "v.3.3.1"},
      {"CR LF line ends", "Release Notes\r\nhttps://dl.example.org\r\nv.3.4\r\nx\r\n", "new version", "v.3.4\nx"},
      {"Older versions cuts the rest", head + "v.3.4\nnew\nOlder versions\nv.3.3\nold", "new version", "v.3.4\nnew"},
      {"Older versions too early loses the version", "Release Notes\nOlder versions\nhttps://x\nv.3.4", "impossible", ""},
      {"no marker", "Notes\nhttps://dl.example.org\nv.3.4", "impossible", ""},
      {"no https download page", "Release Notes\nhttp://dl.example.org\nv.3.4", "impossible", ""},
      {"no version line", head + "3.4", "impossible", ""},
      {"an empty reply", "", "impossible", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(0, [&c](const DialogRequest& r) {
      EXPECT_EQ(r.message, c.message);
      EXPECT_EQ(r.explanation, c.explanation);
    });
    // False is expected for the unreadable replies too, since it says that the text was dealt
    // with, not that it was good.
    EXPECT_FALSE(Judge(kAddress + "\n" + c.content));
    // The checks on the dialog run only if it opens; without this line a case that showed none
    // would pass.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(Fncts::TexteVerMaJ.isEmpty());
    EXPECT_TRUE(Fncts::DrapMenu);
  }
}

// The notes shown are cut at 2,000 characters, never inside a character of two UTF-16
// units.
TEST_F(UpdateReply, NotesAreCutBetweenCharacters) {
  // One visible character, but two units in a QString, which is how the limit is counted.
  const QString face = QString::fromUtf8("😀");
  const QString head = "Release Notes\nhttps://dl.example.org/k.zip\nv.3.4\n";
  // "v.3.4" and its line end take 6 units: the face sits on units 1999 and 2000.
  const QString before = QString(1993, u'a');
  struct Case {
    const char* name;
    QString notes, shown;
  };
  // First case: 6 + 1993 = 1999 units come before the face, so keeping it would need 2001 and it
  // goes whole. Second: 6 + 1992 + 2 = 2000, so it stays and only "tail" is cut. Third: the same
  // 2000 units with nothing after them, so no "…" line is added.
  const Case cases[] = {
      {"a pair across the cut", before + face + "tail", "v.3.4\n" + before + QString::fromUtf8("\n…")},
      {"a pair just before the cut", before.chopped(1) + face + "tail",
       "v.3.4\n" + before.chopped(1) + face + QString::fromUtf8("\n…")},
      {"a pair ending notes of 2,000 units", before.chopped(1) + face, "v.3.4\n" + before.chopped(1) + face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(2, [&c](const DialogRequest& r) { EXPECT_EQ(r.explanation, c.shown); });
    EXPECT_FALSE(Judge(kAddress + "\n" + head + c.notes));
    EXPECT_EQ(dialogs.pending(), 0);
  }
}

TEST_F(UpdateReply, AnErrorTextIsShownOnOneLineAfterServerError) {
  kgtest::ScriptedDialogs dialogs;
  // With no line end in it, the text holds no address and no content, and is shown whole behind
  // "Server Error". There is a single button, as no page can be offered.
  dialogs.answer(1, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, "impossible");
    EXPECT_EQ(r.explanation, "Server Error 4 Operation timed out");
    EXPECT_EQ(r.actionCaption, "OK");
    EXPECT_TRUE(r.cancelCaption.isEmpty());
    EXPECT_EQ(r.icon, 1);
  });
  EXPECT_FALSE(Judge("4 Operation timed out"));
  EXPECT_EQ(platform::testing::BeepCount(), 1);
}

TEST_F(UpdateReply, TheButtonsOpenTheDownloadAndHistoryPagesOverHttpsOnly) {
  const QString history = "https://updates.example.org/Vorn/NtVers/Kestrelgate_AffV.html";
  const QString newer = kAddress + "\nRelease Notes\nhttps://dl.example.org/k.zip\nv.3.4\n";
  // Button numbers depend on the dialog. For a new version 1 is the web site, 2 closes and 3 is
  // the history; when up to date 1 is OK and 2 the history.
  struct Case {
    const char* name;
    QString text;
    int button;
    QStringList opened;
  };
  // In the last case the download page is https, so the reply is accepted and the dialog opens.
  // Only the history address, which follows the plain http address of the version file, is
  // refused.
  const Case cases[] = {
      {"web site", newer, 1, {"https://dl.example.org/k.zip"}},
      {"history of the new version", newer, 3, {history}},
      {"close", newer, 2, {}},
      {"history of the running version", kAddress + "\nRelease Notes\nhttps://dl.example.org\nv.3.3.1", 2, {history}},
      {"ok", kAddress + "\nRelease Notes\nhttps://dl.example.org\nv.3.3.1", 1, {}},
      {"a history page that is not https", "http://updates.example.org/Kestrelgate_V.txt\nRelease Notes\nhttps://d\nv.3.4",
       3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so the pages opened by the case before must be cleared
    // here.
    platform::testing::ClearOpenedUrls();
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(c.button);
    EXPECT_FALSE(Judge(c.text));
    EXPECT_EQ(platform::testing::OpenedUrls(), c.opened);
  }
}

TEST_F(UpdateReply, TheAutomaticCheckSpeaksOnlyOfANewVersionWithOneBeep) {
  const std::pair<QString, bool> cases[] = {
      {kAddress + "\nRelease Notes\nhttps://d\nv.3.3.1", false},
      {kAddress + "\n<html>404</html>", false},
      {"0 Host not found", false},
      {kAddress + "\nRelease Notes\nhttps://d\nv.3.4", true},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text.toStdString());
    platform::testing::ResetBeepCount();
    // Needed in every round, because the judging before it has set the flag to true again.
    Fncts::AlertVerAjour = false;
    kgtest::ScriptedDialogs dialogs;
    // An answer is prepared only where a dialog is due; for the silent cases the count of dialogs
    // seen must stay at zero.
    if (shown) dialogs.answer(2, [](const DialogRequest& r) { EXPECT_EQ(r.message, "new version"); });
    EXPECT_FALSE(Judge(text));
    EXPECT_EQ(int(dialogs.seen().size()), shown ? 1 : 0);
    EXPECT_EQ(platform::testing::BeepCount(), shown ? 1 : 0);
    EXPECT_TRUE(Fncts::AlertVerAjour) << "later checks from the menu report everything";
  }
}

TEST_F(UpdateReply, WhileBusyNothingIsJudgedAndTheTextWaits) {
  Fncts::DrapMenu = false;
  Fncts::AlertVerAjour = false;
  kgtest::ScriptedDialogs dialogs;
  // True tells the caller that the text was not judged. The text and the automatic flag both stay
  // as they were, so a later judging would still be a quiet one.
  EXPECT_TRUE(Judge(kAddress + "\nRelease Notes\nhttps://d\nv.3.4"));
  EXPECT_FALSE(Fncts::TexteVerMaJ.isEmpty());
  EXPECT_FALSE(Fncts::AlertVerAjour);
  EXPECT_FALSE(Fncts::DrapMenu);
  EXPECT_TRUE(dialogs.seen().empty());
}

// A forced quit (SIGTERM) puts the result away unanswered: the question goes as its Cancel
// does, and no page opens for it ("History" is the Cancel of the up-to-date result).
TEST_F(UpdateReply, AForcedQuitDuringTheResultOpensNothing) {
  platform::DesktopApplication app;
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(0, [&](const DialogRequest& r) {
    EXPECT_EQ(r.message, "up to date");
    EXPECT_EQ(r.cancelCaption, "History");
    // The quit arrives while the dialog is open, the moment at which its Cancel, here "History",
    // could be taken for the user's choice.
    app.RequestQuit(true);
  });
  EXPECT_FALSE(Judge(kAddress + "\nRelease Notes 3.4\nhttps://dl.example.org/k.zip\nv.3.3.1\n"));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty());
  EXPECT_TRUE(Fncts::DrapMenu) << "the check still ends";
}

}  // namespace
