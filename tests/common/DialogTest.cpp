// The message dialog, the covering of the other windows while it is up, the dialog
// owner's activation rule and the window-order and focus helpers.

#include "common/Fncts.h"
#include "common/LabBlockUI.h"
#include "platform/controls/DesktopSegmentedButton.h"
#include "platform/core/Application.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <stdexcept>

using platform::testing::DialogRequest;
using Icon = platform::MessageDialog::IconTypes;

namespace {

// Tests that walk the window list create one of these before their first window.
struct TestApp : platform::DesktopApplication {};

// A window that keeps the blocking-label convention: element 0 placed when it is built,
// element 1 made when the label set opens, mode 2 at each activation.
class CoverWin : public platform::DesktopWindow {
public:
  // Passing false for withLabel leaves the window without any label, which is the fault
  // CtrlDsFenetrDiag has to report as missing.
  explicit CoverWin(const QString& title, bool withLabel = true) : DesktopWindow(title) {
    setTitle(title);
    setBounds(50, 50, 300, 200);
    if (!withLabel) return;
    lab0 = std::make_unique<LabBlockUI>(this, 0);
    lab0->setBounds(0, 0, 16, 16);
    // Mode 0 of CmLabBlockUI must replace this text by a single blank, which a later test checks.
    lab0->setText("UI");
    lab0->setVisible(false);
    // Element 1 is looked up first so that a window never gets a second one from here; two labels
    // of that name count as an error when the windows are covered.
    if (!Control("LabBlockUI", 1)) {
      lab1 = std::make_unique<LabBlockUI>(this, 1);
      Fncts::CmLabBlockUI(0, this, lab0.get(), lab1.get());
    }
  }
  // Mode 2 takes no labels, hence the two nulls. It answers true when no dialog owner is recorded
  // and false while one is.
  void Event_Activated() override { lastActivation = Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }

  // Both stay null in a window built without label, so coveredAt and restingAt, which read lab1
  // unchecked, must not be given such a window. As members they are destroyed before the base
  // window they sit on.
  std::unique_ptr<LabBlockUI> lab0, lab1;
  bool lastActivation = false;
};

// A window of that title, shown.
CoverWin* shownWin(const QString& title) {
  auto* w = new CoverWin(title);
  w->Show();
  return w;
}

QRect bounds(const platform::DesktopControl& c) { return QRect(c.Left(), c.Top(), c.Width(), c.Height()); }

// Covered means that the label is visible, fills the window from its top left corner and is locked
// on all four sides. The four locks are what makes it grow with the window.
bool coveredAt(const CoverWin& w) {
  const auto& l = *w.lab1;
  return l.Visible() && bounds(l) == QRect(0, 0, w.Width(), w.Height()) && l.LockLeft && l.LockTop && l.LockRight &&
         l.LockBottom;
}

// The state before and after a dialog: hidden, 16 by 16 in the corner, and locked only left and
// top, so that resizing the window does not stretch it.
bool restingAt(const CoverWin& w) {
  const auto& l = *w.lab1;
  return !l.Visible() && bounds(l) == QRect(0, 0, 16, 16) && l.LockLeft && l.LockTop && !l.LockRight && !l.LockBottom;
}

// Start of the messages meant for the developer. CtrlFenetrOuv words its own differently, so its
// test spells the text out.
const QString kDev = QStringLiteral("Error !\nPlease contact the authors.\n");

}  // namespace

TEST(MyDialogBox, AnswersTheButtonPressedAndHoldsTheFlagsMeanwhile) {
  // 1 is the action button, 2 cancel and 3 the alternate one; 0 must come back unchanged as well.
  for (int button : {1, 2, 3, 0}) {
    SCOPED_TRACE(button);
    // Answers are queued before the call and used in order. The function given with an answer runs
    // while its dialog is up, which is the only moment when the temporary flag values can be seen.
    kgtest::ScriptedDialogs dialogs;
    // Starts as true so that both the change to false and the return to the old value show.
    Fncts::DrapMenu = true;
    dialogs.answer(button, [](const DialogRequest& r) {
      EXPECT_EQ(r.kind, DialogRequest::Kind::MessageDialog);
      EXPECT_EQ(r.message, "Supprimer ?");
      EXPECT_EQ(r.explanation, "Pour de bon.");
      EXPECT_EQ(r.actionCaption, "Oui");
      EXPECT_EQ(r.cancelCaption, "Non");
      EXPECT_EQ(r.alternateCaption, "Plus tard");
      EXPECT_TRUE(Fncts::DrapDiagBox);
      EXPECT_FALSE(Fncts::DrapMenu);
    });
    EXPECT_EQ(Fncts::MyDialogBox("Supprimer ?", "Pour de bon.", "Oui", "Non", "Plus tard", 2, nullptr, true), button);
    EXPECT_FALSE(Fncts::DrapDiagBox);
    EXPECT_TRUE(Fncts::DrapMenu) << "the value from before the dialog comes back";
    // Nothing pending proves that the dialog was really shown and the checks above were run.
    EXPECT_EQ(dialogs.pending(), 0);
  }
}

TEST(MyDialogBox, BuildsTheDialogFromItsArguments) {
  struct Case {
    int iconKind;
    Icon icon;
  };
  // Kinds 0 to 3 each have an icon. The numbers around that range, and a very large one, must fall
  // back to no icon instead of failing.
  for (const Case& c : {Case{0, Icon::Note}, Case{1, Icon::Caution}, Case{2, Icon::Question}, Case{3, Icon::Stop},
                        Case{4, Icon::None}, Case{-1, Icon::None}, Case{32767, Icon::None}}) {
    SCOPED_TRACE(c.iconKind);
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [&](const DialogRequest& r) {
      EXPECT_EQ(r.icon, int(c.icon));
      EXPECT_EQ(r.message, " ") << "an empty message shows as one space";
      EXPECT_EQ(r.explanation, "");
      EXPECT_EQ(r.cancelCaption, "") << "no caption, no button";
      EXPECT_EQ(r.alternateCaption, "");
    });
    EXPECT_EQ(Fncts::MyDialogBox("", "", "Ok", "", "", c.iconKind, nullptr, true), 1);
  }

  // No action caption: the developer is told first, then the dialog keeps its standard
  // caption, and that button still answers 1.
  kgtest::ScriptedDialogs dialogs;
  // Two answers are needed for one call, because the developer's message box comes before the
  // dialog itself.
  dialogs
      .answer(1, [](const DialogRequest& r) {
        EXPECT_EQ(r.kind, DialogRequest::Kind::MessageBox);
        EXPECT_EQ(r.message, kDev + "My DialogBox, BtnAct = ''");
      })
      .answer(1, [](const DialogRequest& r) {
        EXPECT_EQ(r.kind, DialogRequest::Kind::MessageDialog);
        // Only tests that there is some caption, since the standard text belongs to the dialog
        // class.
        EXPECT_FALSE(r.actionCaption.isEmpty());
      });
  EXPECT_EQ(Fncts::MyDialogBox("Message", "", "", "Annuler", "", 0, nullptr, true), 1);
}

TEST(MyDialogBox, ANestedDialogLeavesTheFlagUpForTheOuterOne) {
  kgtest::ScriptedDialogs dialogs;
  Fncts::DrapMenu = true;
  // The outer dialog takes this answer, then its function opens the inner one, which takes the
  // next answer in the queue. Both must therefore be queued before the outer call is made.
  dialogs.answer(2, [](const DialogRequest&) {
    // The outer dialog is up; a timer opens another one.
    EXPECT_EQ(Fncts::MyDialogBox("Inner", "", "Ok", "", "", 0, nullptr, true), 1);
    // The inner call has already returned here. Had it simply set the flag to false at its end,
    // the rest of the program would believe that no dialog was open.
    EXPECT_TRUE(Fncts::DrapDiagBox) << "the outer dialog is still open";
    EXPECT_FALSE(Fncts::DrapMenu) << "the inner dialog puts back the false it found";
  });
  dialogs.answer(1, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, "Inner");
    EXPECT_TRUE(Fncts::DrapDiagBox);
  });
  // The outer dialog returns its own button, 2, and not the 1 given to the inner one.
  EXPECT_EQ(Fncts::MyDialogBox("Outer", "", "Ok", "Annuler", "", 0, nullptr, true), 2);
  EXPECT_FALSE(Fncts::DrapDiagBox);
  EXPECT_TRUE(Fncts::DrapMenu);
}

// The empty action caption serves as the trigger: it brings up the developer box, whose function
// throws. By then the flags are changed and the other window is covered, so all of it has to be
// undone while the exception passes through.
TEST(MyDialogBox, AFailureWhileBuildingPutsEverythingBack) {
  TestApp app;
  auto* parent = shownWin("Parent");
  auto* other = shownWin("Other");
  Fncts::DrapMenu = true;
  kgtest::ScriptedDialogs dialogs;
  // The developer box about the missing caption comes after the covering; it fails.
  dialogs.answer(1, [&](const DialogRequest&) {
    // Shows that there is something to undo; without this, the later resting check could pass
    // because nothing had been covered.
    EXPECT_TRUE(coveredAt(*other));
    throw std::runtime_error("building the dialog failed");
  });
  EXPECT_THROW(Fncts::MyDialogBox("Message", "", "", "", "", 0, parent, true), std::runtime_error);
  EXPECT_FALSE(Fncts::DrapDiagBox);
  EXPECT_TRUE(Fncts::DrapMenu);
  EXPECT_TRUE(restingAt(*other));
  // Mode 1 with nulls serves as a query here: true means that no window is recorded as dialog
  // owner.
  EXPECT_TRUE(Fncts::CmLabBlockUI(1, nullptr, nullptr, nullptr)) << "no dialog owner is left behind";

  // A later dialog works as usual.
  dialogs.answer(3);
  // A flag or an owner left over from the failure would show in this second call.
  EXPECT_EQ(Fncts::MyDialogBox("Again", "", "Ok", "", "Autre", 0, nullptr, true), 3);
  EXPECT_FALSE(Fncts::DrapDiagBox);
}

TEST(MyDialogBox, CoversTheOtherVisibleWindowsOnlyWithBlockAndAVisibleParent) {
  TestApp app;
  auto* parent = shownWin("Parent");
  auto* a = shownWin("A");
  auto* b = shownWin("B");
  auto* hidden = new CoverWin("Hidden");
  // Gives this window another size than the 300 by 200 of the others, so a cover with a fixed size
  // would be noticed.
  a->setBounds(60, 60, 420, 310);
  kgtest::ScriptedDialogs dialogs;

  dialogs.answer(1, [&](const DialogRequest&) {
    EXPECT_TRUE(coveredAt(*a));
    EXPECT_TRUE(coveredAt(*b));
    // The dialog's own parent and the hidden window are left alone.
    EXPECT_TRUE(restingAt(*parent));
    EXPECT_TRUE(restingAt(*hidden));
    // The cover follows its window when it is resized.
    b->setBounds(50, 50, 500, 400);
    EXPECT_TRUE(coveredAt(*b));
  });
  EXPECT_EQ(Fncts::MyDialogBox("Covered", "", "Ok", "", "", 0, parent, true), 1);
  for (auto* w : {parent, a, b, hidden}) EXPECT_TRUE(restingAt(*w)) << w->Title().toStdString();

  // Without the block flag, or with a hidden parent or none, nothing is covered.
  struct Case {
    platform::DesktopWindow* parent;
    bool block;
  };
  // Each case lacks one condition: the flag is off, the parent is hidden, or there is no parent.
  // The dialog itself must still work, so the flag and the returned button are checked too.
  for (const Case& c : {Case{parent, false}, Case{hidden, true}, Case{nullptr, true}}) {
    dialogs.answer(2, [&](const DialogRequest&) {
      for (auto* w : {parent, a, b, hidden}) EXPECT_TRUE(restingAt(*w)) << w->Title().toStdString();
      EXPECT_TRUE(Fncts::DrapDiagBox);
    });
    EXPECT_EQ(Fncts::MyDialogBox("Not covered", "", "Ok", "Annuler", "", 0, c.parent, c.block), 2);
  }
}

TEST(CtrlDsFenetrDiag, ReportsWindowsBuiltAgainstTheConvention) {
  TestApp app;
  auto* parent = shownWin("Parent");
  auto* bare = new CoverWin("Bare", false);
  auto* twice = new CoverWin("Twice");
  auto* loose = new CoverWin("Loose");
  // Made as element 2 and then renamed like element 1, which gives the window two labels under the
  // name that is searched for.
  LabBlockUI extra(twice, 2);
  extra.widget()->setObjectName("LabBlockUI1");
  // Leaves only one of the two required anchors, so this label is reported but can still be
  // repaired.
  loose->lab1->setLocks(false, true, false, false);
  // Shown only after the faults are in place. Covering passes over hidden windows, so without this
  // step nothing would be reported.
  for (auto* w : {bare, twice, loose}) w->Show();

  kgtest::ScriptedDialogs dialogs;
  QStringList seen;
  // One answer for each expected report; the messages are collected to compare their order as well
  // as their text.
  for (int i = 0; i < 3; ++i) dialogs.answer(1, [&](const DialogRequest& r) { seen << r.message; });
  EXPECT_TRUE(Fncts::CtrlDsFenetrDiag(parent, true));
  // Walked from the back of the window list (oldest window first).
  EXPECT_EQ(seen, QStringList({kDev + "CtrlDsFenetrDiag, there is not 'LabBlockUI' in window 'Bare'",
                               kDev + "CtrlDsFenetrDiag, there is more than one 'LabBlockUI' in window 'Twice'",
                               kDev + "CtrlDsFenetrDiag, 'LabBlockUI' should be Lock Left and Lock Top"}));
  EXPECT_TRUE(coveredAt(*twice)) << "the first label found still covers";
  EXPECT_TRUE(coveredAt(*loose)) << "the anchors are put right";

  // Uncovering answers false where covering answered true, and clears each label of that name,
  // while covering used only the first one found.
  EXPECT_FALSE(Fncts::CtrlDsFenetrDiag(parent, false));
  EXPECT_TRUE(restingAt(*twice));
  EXPECT_FALSE(extra.Visible()) << "every label of that name is uncovered";
  EXPECT_EQ(dialogs.pending(), 0) << "uncovering reports nothing";
}

// Both passes look at visible windows only. A window hidden in between is missed by the uncovering
// and comes back still covered, until another pass finds it visible.
TEST(CtrlDsFenetrDiag, AWindowHiddenDuringTheDialogKeepsItsCoverUntilTheNextUncovering) {
  TestApp app;
  auto* parent = shownWin("Parent");
  auto* w = shownWin("W");
  ASSERT_TRUE(Fncts::CtrlDsFenetrDiag(parent, true));
  w->Hide();
  Fncts::CtrlDsFenetrDiag(parent, false);
  EXPECT_TRUE(w->lab1->Visible());
  w->Show();
  // Uncovering again is allowed with no dialog open, and this is what frees the window.
  Fncts::CtrlDsFenetrDiag(parent, false);
  EXPECT_TRUE(restingAt(*w));
}

TEST(CmLabBlockUI, PreparesTheCoverAndTellsOfWrongModes) {
  TestApp app;
  CoverWin w("W");
  EXPECT_EQ(w.lab1->widget()->objectName(), "LabBlockUI1");
  EXPECT_EQ(w.lab1->Text(), " ");
  EXPECT_EQ(w.lab0->Text(), " ");
  EXPECT_TRUE(restingAt(w));
  // The label must be found by name and index, as the constructor's own lookup relies on it.
  EXPECT_EQ(w.Control("LabBlockUI", 1), w.lab1.get());

  kgtest::ScriptedDialogs dialogs;
  QStringList seen;
  dialogs.answer(1, [&](const DialogRequest& r) { seen << r.message; });
  dialogs.answer(1, [&](const DialogRequest& r) { seen << r.message; });
  // A first element that is not placed on the window itself.
  QWidget container(w.widget());
  // Belongs to the window but sits inside the container widget, so its parent is not the window
  // itself. That is reported, yet the call still answers true.
  LabBlockUI inner(&w, 0, &container);
  LabBlockUI innerNew(&w, 1);
  EXPECT_TRUE(Fncts::CmLabBlockUI(0, &w, &inner, &innerNew));
  // An unknown mode is reported with its number and also answers true.
  EXPECT_TRUE(Fncts::CmLabBlockUI(3, &w, nullptr, nullptr));
  EXPECT_EQ(seen, QStringList({kDev + "LabBlockUI, LabBlockUI(0).Parent is not Nil",
                               kDev + "CmLabBlockUI, Which case ? TampNbre = 3"}));
}

TEST(CmLabBlockUI, ActivatingAnotherWindowDuringADialogBeepsAndBringsTheOwnerBack) {
  TestApp app;
  auto* owner = shownWin("Owner");
  auto* other = shownWin("Other");
  platform::testing::ResetBeepCount();

  // No dialog: nothing happens and the answer is true.
  EXPECT_TRUE(Fncts::CmLabBlockUI(2, other, nullptr, nullptr));
  EXPECT_EQ(platform::testing::BeepCount(), 0);

  // Covering also records the owner, which mode 2 then compares with the window being activated.
  ASSERT_TRUE(Fncts::CtrlDsFenetrDiag(owner, true));
  // At 60 ticks a second, 250 ms are 15 ticks, more than the limit of 12, so the next call may
  // beep. The 100 ms further down are only 6 ticks and keep it silent.
  platform::testing::AdvanceClock(250);  // 15 ticks since the last call
  EXPECT_FALSE(Fncts::CmLabBlockUI(2, other, nullptr, nullptr));
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_TRUE(owner->Visible());
  // Within 12 ticks of the previous call: no second beep.
  platform::testing::AdvanceClock(100);
  EXPECT_FALSE(Fncts::CmLabBlockUI(2, other, nullptr, nullptr));
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  // The owner's own activation does nothing more.
  platform::testing::AdvanceClock(1000);
  // A full second has passed, so the missing beep comes from the window being the owner and not
  // from the tick limit. The answer is still false because the dialog is open.
  EXPECT_FALSE(Fncts::CmLabBlockUI(2, owner, nullptr, nullptr));
  EXPECT_EQ(platform::testing::BeepCount(), 1);

  // Uncovering also clears the owner. The clock moves on once more so that the tick limit cannot
  // explain the silence that follows.
  Fncts::CtrlDsFenetrDiag(owner, false);
  platform::testing::AdvanceClock(1000);
  EXPECT_TRUE(Fncts::CmLabBlockUI(2, other, nullptr, nullptr));
  EXPECT_EQ(platform::testing::BeepCount(), 1);
}

TEST(CmLabBlockUI, AnOwnerClosedDuringTheDialogIsForgotten) {
  TestApp app;
  auto* owner = shownWin("Owner");
  auto* other = shownWin("Other");
  ASSERT_TRUE(Fncts::CtrlDsFenetrDiag(owner, true));
  // The recorded owner must not outlive the window: the next activation would otherwise reach for
  // a deleted object. With the owner gone, mode 2 answers true as if no dialog were open.
  delete owner;
  EXPECT_TRUE(Fncts::CmLabBlockUI(2, other, nullptr, nullptr));
}

// Records the order in which windows are raised.
class RaiseLog : public QObject {
public:
  QStringList raised;
  void watch(platform::DesktopWindow* w) { w->widget()->installEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Qt sends this event to a widget whose stacking order changes. The cast holds because watch
    // installs the filter on window widgets only.
    if (e->type() == QEvent::ZOrderChange) raised << static_cast<QWidget*>(watched)->windowTitle();
    // False lets the event go on to the widget, so watching does not alter the behaviour under
    // test.
    return false;
  }
};

TEST(WindowHelpers, TteFenPplanRaisesTheShownWindowsBackToFrontAndLeavesHiddenOnesHidden) {
  TestApp app;
  Fncts::TteFenPplan();  // no window: nothing to do
  auto* a = shownWin("A");
  auto* hidden = new CoverWin("Hidden");
  auto* b = shownWin("B");
  auto* c = shownWin("C");
  // The program's front window first in its list.
  c->BringToFront();
  a->BringToFront();
  // The list may settle only after events are handled, so the test waits for it before reading the
  // order.
  ASSERT_TRUE(kgtest::WaitFor([&] { return app.Window(0) == a; }));
  // The program's window list, from the front (windows of earlier cases may stay behind).
  const auto listed = [&] {
    QStringList order;
    const std::vector<platform::DesktopWindow*> ours{a, b, c, hidden};
    // Keeps only the four windows of this test, so that leftovers cannot disturb the comparison.
    for (int i = 0; i < app.WindowCount(); ++i)
      if (std::find(ours.begin(), ours.end(), app.Window(i)) != ours.end()) order << app.Window(i)->Title();
    return order;
  };
  ASSERT_EQ(listed(), QStringList({"A", "C", "B", "Hidden"}));
  RaiseLog log;
  // Watching starts after the windows are arranged, which keeps the raises of the set-up out of
  // the log.
  for (auto* w : {a, b, c, hidden}) log.watch(w);

  Fncts::TteFenPplan();
  // From the back: the front window is raised last and stays in front.
  EXPECT_EQ(log.raised, QStringList({"B", "C", "A"}));
  EXPECT_FALSE(hidden->Visible());
  EXPECT_EQ(listed(), QStringList({"A", "C", "B", "Hidden"}));
}

TEST(WindowHelpers, CtrlFenetrOuvListsTheUnexpectedWindowsInWindowOrder) {
  TestApp app;
  auto* main = new CoverWin("Main");
  kgtest::ScriptedDialogs dialogs;
  // No answer is queued, because a window named in the list must not lead to any message.
  Fncts::CtrlFenetrOuv({main});  // only the expected one: silent

  // Neither window is ever shown: being in the program's list is enough to be reported. The one
  // made last stands nearer the front, so 'Details' comes before 'Log' in the message.
  new CoverWin("Log");
  new CoverWin("Details");
  dialogs.answer(1, [](const DialogRequest& r) {
    EXPECT_EQ(r.kind, DialogRequest::Kind::MessageBox);
    EXPECT_EQ(r.message, QString("Error ! Please contact the authors, CtrlFenetrOuv, Those windows shouldn't be "
                                 "already opened:\n • 'Details'\n • 'Log'"));
  });
  Fncts::CtrlFenetrOuv({main});
  EXPECT_EQ(dialogs.pending(), 0);
}

namespace {
// A control standing for a segmented button (its widget does not tell its kind).
struct SegmentedStandIn : platform::DesktopControl {
  SegmentedStandIn(platform::DesktopWindow* w) : DesktopControl(w, "SegButt", new QWidget(w->widget())) {
    // A plain QWidget refuses the focus from clicks and the Tab key by default.
    widget()->setFocusPolicy(Qt::StrongFocus);
  }
  // With a plain widget underneath, this answer is the only sign by which the focus repair can
  // recognise a segmented button.
  Kinds Kind() const override { return Kinds::SegmentedButton; }
};
struct FieldControl : platform::DesktopControl {
  FieldControl(platform::DesktopWindow* w) : DesktopControl(w, "Field", new QLineEdit(w->widget())) {}
};
}  // namespace

TEST(WindowHelpers, FocusAfterADialogLeavesASegmentedButtonAndReturnsToATextField) {
  TestApp app;
  auto* parent = new CoverWin("Parent");
  FieldControl field(parent);
  SegmentedStandIn seg(parent);
  parent->Show();
  kgtest::ScriptedDialogs dialogs;

  seg.widget()->setFocus();
  // focusWidget tells which child of the window would hold the focus, even when the window is not
  // the active one, so the check does not depend on the desktop.
  ASSERT_EQ(parent->widget()->focusWidget(), seg.widget());
  dialogs.answer(1);
  Fncts::MyDialogBox("Q", "", "Ok", "", "", 0, parent, true);
  EXPECT_FALSE(seg.HasFocus());
  EXPECT_EQ(parent->widget()->focusWidget(), parent->widget()) << "the window itself takes the focus";

  field.widget()->setFocus();
  dialogs.answer(1);
  Fncts::MyDialogBox("Q", "", "Ok", "", "", 0, parent, true);
  // An ordinary field gets its focus back after the dialog; only the segmented button loses it.
  EXPECT_EQ(parent->widget()->focusWidget(), field.widget());

  // The same repair after a segmented-button press, without any dialog.
  seg.widget()->setFocus();
  Fncts::WrkArrSegButBugF(parent);
  EXPECT_EQ(parent->widget()->focusWidget(), parent->widget());
}

// The same with the real segmented button, its focus on one of its segments.
TEST(WindowHelpers, FocusAfterADialogLeavesARealSegmentedButton) {
  TestApp app;
  auto* parent = new CoverWin("Parent");
  FieldControl field(parent);
  platform::DesktopSegmentedButton seg(parent, "SegButtAffLog");
  seg.AddSegment("§", 28);
  parent->Show();
  kgtest::ScriptedDialogs dialogs;

  // The focus goes to a button inside the control, not to the control's own widget. The repair
  // therefore has to recognise a part of a segmented button too.
  QWidget* segment = seg.SegmentAt(0)->button();
  segment->setFocus();
  ASSERT_EQ(parent->widget()->focusWidget(), segment);
  dialogs.answer(1);
  Fncts::MyDialogBox("Q", "", "Ok", "", "", 0, parent, true);
  EXPECT_FALSE(segment->hasFocus());
  EXPECT_EQ(parent->widget()->focusWidget(), parent->widget());

  segment->setFocus();
  Fncts::WrkArrSegButBugF(parent);
  EXPECT_EQ(parent->widget()->focusWidget(), parent->widget());
}

TEST(WindowHelpers, KbAsyncShCutKeyReadsTheCtrlKeyNow) {
  platform::testing::SetModifiers(Qt::ControlModifier);
  EXPECT_TRUE(Fncts::KbAsyncShCutKey());
  // Other modifiers without Ctrl must not count.
  platform::testing::SetModifiers(Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_FALSE(Fncts::KbAsyncShCutKey());
  // Removes the forced modifiers, which would otherwise stay in force for the tests that run
  // afterwards.
  platform::testing::SetModifiers(std::nullopt);
}
