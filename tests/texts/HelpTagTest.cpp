#include "common/Fncts.h"
#include "platform/controls/DesktopControl.h"
#include "platform/core/DesktopWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct TagWindow : platform::DesktopWindow {
  std::vector<std::unique_ptr<platform::DesktopLabel>> controls;
  TagWindow() : DesktopWindow(QStringLiteral("TagWindow")) {}
  platform::DesktopLabel& add(const QString& name, const QString& tip, int index = -1) {
    controls.push_back(std::make_unique<platform::DesktopLabel>(this, name, nullptr, index));
    controls.back()->setTooltip(tip);
    return *controls.back();
  }
  QStringList tips() const {
    QStringList out;
    for (const auto& c : controls) out << c->Tooltip();
    return out;
  }
};

// The window as built: two single controls (one without help tag) and a control set.
void build(TagWindow& w) {
  w.add("PushButtPurger", "purge tip");
  w.add("StaticTextCompte", "");
  w.add("LabBlockUI", "block 0", 0);
  w.add("LabBlockUI", "block 1", 1);
}

const QStringList kBuilt{"purge tip", "", "block 0", "block 1"};
const QStringList kHidden{"", "", "", ""};

struct HelpTags : ::testing::Test {
  kgtest::ScriptedDialogs dialogs;  // any dialog not scripted fails the test
  void TearDown() override { Fncts::AffHelpTag = false; }
};

}  // namespace

TEST_F(HelpTags, FirstCallCapturesTooltipsThenKeys) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "help tags on" : "help tags off");
    Fncts::AffHelpTag = on;
    TagWindow w;
    build(w);
    const QStringList store = Fncts::CmAffMasqHelpTag(&w, {}, {}, {});
    EXPECT_EQ(store, kBuilt + QStringList({"PushButtPurger", "StaticTextCompte", "LabBlockUI0", "LabBlockUI1"}));
    EXPECT_EQ(w.tips(), on ? kBuilt : kHidden);
  }
}

TEST_F(HelpTags, TurningThemOnAgainRestoresTheStoredTexts) {
  TagWindow w;
  build(w);
  QStringList store = Fncts::CmAffMasqHelpTag(&w, {}, {}, {});
  Fncts::AffHelpTag = true;
  store = Fncts::CmAffMasqHelpTag(&w, store, {}, {});
  EXPECT_EQ(w.tips(), kBuilt);

  // Tooltips emptied by some other code come back too.
  for (auto& c : w.controls) c->setTooltip({});
  store = Fncts::CmAffMasqHelpTag(&w, store, {}, {});
  EXPECT_EQ(w.tips(), kBuilt);

  Fncts::AffHelpTag = false;
  store = Fncts::CmAffMasqHelpTag(&w, store, {}, {});
  EXPECT_EQ(w.tips(), kHidden);
  EXPECT_EQ(store.size(), 8);
}

TEST_F(HelpTags, AReplacedHelpTagShowsOnlyWhileHelpTagsAreOn) {
  TagWindow w;
  build(w);
  QStringList store = Fncts::CmAffMasqHelpTag(&w, {}, {}, {});

  // Off: stored but not shown. The name is matched ignoring case, the set element by its index.
  store = Fncts::CmAffMasqHelpTag(&w, store, "labblockui1", "12 300 ko");
  EXPECT_EQ(w.tips(), kHidden);
  Fncts::AffHelpTag = true;
  store = Fncts::CmAffMasqHelpTag(&w, store, {}, {});
  EXPECT_EQ(w.tips(), (QStringList{"purge tip", "", "block 0", "12 300 ko"}));

  // On: shown at once, the other controls untouched.
  store = Fncts::CmAffMasqHelpTag(&w, store, "PushButtPurger", "new purge tip");
  EXPECT_EQ(w.tips(), (QStringList{"new purge tip", "", "block 0", "12 300 ko"}));
  EXPECT_EQ(store.mid(0, 4), w.tips());

  // A name that is no control of the window changes nothing and says nothing.
  store = Fncts::CmAffMasqHelpTag(&w, store, "NoSuchControl", "x");
  EXPECT_EQ(store.mid(0, 4), w.tips());
}

// The store outlives its window: a window opened again is not captured again, and gets the
// stored texts by key whatever order it builds its controls in.
TEST_F(HelpTags, AReopenedWindowGetsTheStoredTextsByKey) {
  Fncts::AffHelpTag = true;
  QStringList store;
  {
    TagWindow first;
    build(first);
    store = Fncts::CmAffMasqHelpTag(&first, store, {}, {});
    store = Fncts::CmAffMasqHelpTag(&first, store, "StaticTextCompte", "changed");
  }
  TagWindow second;
  second.add("LabBlockUI", "as built", 1);
  second.add("PushButtPurger", "as built");
  second.add("StaticTextCompte", "as built");
  store = Fncts::CmAffMasqHelpTag(&second, store, {}, {});
  EXPECT_EQ(store.size(), 8);
  EXPECT_EQ(second.tips(), (QStringList{"block 1", "purge tip", "changed"}));
}

TEST_F(HelpTags, ControlsMadeAfterTheCaptureAreLeftOutOfTheStore) {
  TagWindow w;
  build(w);
  QStringList store = Fncts::CmAffMasqHelpTag(&w, {}, {}, {});
  platform::DesktopLabel& late = w.add("StaticTextLate", "late tip");

  Fncts::AffHelpTag = true;
  store = Fncts::CmAffMasqHelpTag(&w, store, {}, {});
  EXPECT_EQ(late.Tooltip(), "late tip");
  Fncts::AffHelpTag = false;
  store = Fncts::CmAffMasqHelpTag(&w, store, {}, {});
  EXPECT_EQ(late.Tooltip(), "");

  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors, AffMasqHelpTag :\nStaticTextLate\niNbre = -1");
  });
  store = Fncts::CmAffMasqHelpTag(&w, store, "StaticTextLate", "x");
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(store.size(), 8);
}

// A tooltip set directly while help tags are off is a misuse the developer hears of; the
// store still takes the new text.
TEST_F(HelpTags, ATooltipSetDirectlyWhileOffIsReported) {
  TagWindow w;
  build(w);
  QStringList store = Fncts::CmAffMasqHelpTag(&w, {}, {}, {});
  w.controls[0]->setTooltip("set directly");
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message,
              "Error ! Please contact the authors, AffMasqHelpTag :\nPushButtPurger' helptag should be empty '' "
              ":\n'set directly'");
  });
  store = Fncts::CmAffMasqHelpTag(&w, store, "PushButtPurger", "new tip");
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(store[0], "new tip");
  EXPECT_EQ(w.controls[0]->Tooltip(), "set directly");
}
