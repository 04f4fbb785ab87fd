// The menu bar: its menus and items by name, captions, shortcuts and kinds; the one bar
// shared by the application and the main window; the handlers registered by name; and
// shortcuts that work with the menus closed, the enabling being recomputed first.

#include "tests/mainwindow/MainWindowFixture.h"

#include "app/Startup.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopTextField.h"
#include "texts/Localisation.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace platform;

namespace {

// One row for a menu item as it should be built. The row keeps the localisation function rather
// than its result, so a caption is looked up when value() runs inside a test, after InitModules,
// and not while the table is being initialised.
struct Expected {
  const char* menu;
  const char* name;
  // One of the four strings kindOf returns.
  const char* kind;
  Text text;
  // The text exactly as the item stores it, repeats included ("Cmd+Cmd+Q"); keys holds what that
  // text is parsed into.
  const char* shortcut;
  QKeySequence keys;
  bool autoEnabled;
};

// An empty sequence, meaning no shortcut. It is defined above kItems because objects in one source
// file are initialised in order and the table copies it.
const QKeySequence kNone;
// "Cmd" in a shortcut text is Qt's ControlModifier, so "Cmd+N" is expected as ctrl(Qt::Key_N).
const QKeySequence ctrl(int key) { return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(key))); }

// Rows stand in bar order, menu after menu and separators included, because the first test walks
// the bar with one running index. An item added, removed or moved in the bar needs the same change
// here.
const Expected kItems[] = {
    {"FichMenu", "Fich_Relever", "plain", Localisation::Btn_Relever, "Cmd+N", ctrl(Qt::Key_N), false},
    {"FichMenu", "Fich_Purger", "plain", Localisation::Btn_Purger, "Cmd+K", ctrl(Qt::Key_K), false},
    {"FichMenu", "FichierStop", "plain", Localisation::Btn_Arreter, "Cmd+.", ctrl(Qt::Key_Period), false},
    {"FichMenu", "UntitledSeparator2", "plain", "-", "", kNone, true},
    {"FichMenu", "FichierQuitter", "quit", Localisation::Btn_Quit, "Cmd+Cmd+Q", ctrl(Qt::Key_Q), true},
    {"EditMenu", "EditUndo", "plain", Localisation::Menu_EditUndo, "Cmd+Z", ctrl(Qt::Key_Z), true},
    {"EditMenu", "UntitledSeparator3", "plain", "-", "", kNone, true},
    {"EditMenu", "EditCut", "plain", Localisation::Menu_EditCut, "Cmd+X", ctrl(Qt::Key_X), true},
    {"EditMenu", "EditCopy", "plain", Localisation::Menu_EditCopy, "Cmd+C", ctrl(Qt::Key_C), true},
    {"EditMenu", "EditPaste", "plain", Localisation::Menu_EditPaste, "Cmd+V", ctrl(Qt::Key_V), true},
    {"EditMenu", "EditClear", "plain", Localisation::Menu_EditClear, "", kNone, true},
    {"EditMenu", "EditSelectAll", "plain", Localisation::Menu_EditSelectAll, "Cmd+A", ctrl(Qt::Key_A), true},
    {"EditMenu", "UntitledSeparator1", "plain", "-", "", kNone, true},
    {"EditMenu", "ApplePrefs", "preferences", Localisation::Menu_Preferences_ItemText, "Cmd+,", ctrl(Qt::Key_Comma), false},
    {"WinMenu", "WinTteFenPplan", "plain", Localisation::Menu_WinTteFenPplan, "", kNone, false},
    {"WinMenu", "WinFermer", "plain", Localisation::Menu_Close, "Cmd+W", ctrl(Qt::Key_W), false},
    {"WinMenu", "UntitledSeparator5", "plain", "-", "", kNone, true},
    {"WinMenu", "WinProgMenu", "plain", "Kestrelgate", "", kNone, false},
    {"WinMenu", "WinLogMenu", "plain", Localisation::Menu_WinLog, "", kNone, false},
    {"AideMenu", "AideAide", "plain", Localisation::Menu_AideAide, "Cmd+?", ctrl(Qt::Key_Question), false},
    {"AideMenu", "UntitledSeparator4", "plain", "-", "", kNone, true},
    {"AideMenu", "AppleAPropos", "application", Localisation::Menu_AppleApropos, "", kNone, false},
    {"AideMenu", "UntitledSeparator", "application", "-", "", kNone, true},
    {"AideMenu", "AppleVMaJ", "application", Localisation::Menu_AppleVMaJ, "", kNone, false},
};

// Decides by the object's runtime class, and the first cast that succeeds wins. Separators have no
// kind of their own: UntitledSeparator is expected as "application", the other separators as
// "plain".
QString kindOf(DesktopMenuItem* item) {
  if (dynamic_cast<DesktopQuitMenuItem*>(item)) return "quit";
  if (dynamic_cast<DesktopPreferencesMenuItem*>(item)) return "preferences";
  if (dynamic_cast<DesktopApplicationMenuItem*>(item)) return "application";
  return "plain";
}

// The items expected to have a program handler. The Edit commands and FichierQuitter are left out
// on purpose: the handler test also fails if an item outside this list has one.
const char* kHandled[] = {"AideAide",    "AppleAPropos", "AppleVMaJ",   "ApplePrefs", "FichierStop",   "Fich_Purger",
                          "Fich_Relever", "WinProgMenu", "WinFermer", "WinLogMenu", "WinTteFenPplan"};

// Each case starts from a bar built anew, as at the program's start.
class MenuBar : public ::testing::Test {
protected:
  // Makes no application object, unlike MainWindowTest, so a case that needs one creates a
  // ShortcutApp or runs the early start-up itself.
  void SetUp() override { Startup::InitModules(); }
};

}  // namespace

TEST_F(MenuBar, FourMenusWithTheirItemsCaptionsAndShortcuts) {
  MenuBar1& bar = MenuBar1::instance();
  // A second call must give the same object, not another bar.
  EXPECT_EQ(&MenuBar1::instance(), &bar);
  const std::pair<const char*, Text> menus[] = {{"FichMenu", Localisation::Menu_Fichier},
                                                {"EditMenu", Localisation::Menu_Edit},
                                                {"WinMenu", Localisation::Menu_Window},
                                                {"AideMenu", Localisation::Menu_Aide}};
  // Fatal, because the loop below indexes both the bar and the menus table up to 3.
  ASSERT_EQ(bar.Count(), 4);
  // Runs on across the menus and is not reset: FichMenu takes rows 0 to 4, so EditMenu starts at
  // row 5.
  int item = 0;
  for (int m = 0; m < 4; ++m) {
    DesktopMenuItem* menu = bar.MenuAt(m);
    EXPECT_EQ(menu->Name(), menus[m].first);
    EXPECT_EQ(menu->Text(), menus[m].second.value());
    EXPECT_TRUE(menu->AutoEnabled());
    EXPECT_TRUE(menu->Shortcut().isEmpty());
    for (int i = 0; i < menu->Count(); ++i, ++item) {
      // Stops before reading past the table when the bar has more items than rows.
      ASSERT_LT(item, int(std::size(kItems)));
      const Expected& d = kItems[item];
      DesktopMenuItem* it = menu->MenuAt(i);
      SCOPED_TRACE(d.name);
      // Catches an item that slipped into the neighbouring menu, which the flat order of the rows
      // alone would not show.
      EXPECT_EQ(menu->Name(), d.menu);
      EXPECT_EQ(it->Name(), d.name);
      EXPECT_EQ(kindOf(it), d.kind);
      EXPECT_EQ(it->Text(), d.text.value());
      // Holds in both directions: a "-" caption makes a separator, and no other caption does.
      EXPECT_EQ(it->IsSeparator(), it->Text() == "-");
      EXPECT_EQ(it->Shortcut(), d.shortcut);
      EXPECT_EQ(it->KeySequence(), d.keys);
      EXPECT_EQ(it->AutoEnabled(), d.autoEnabled);
      EXPECT_TRUE(it->Visible());
      EXPECT_FALSE(it->HasCheckMark()) << "building sets no check mark";
      // Comparing pointers also shows that the name leads to this item and not to another one
      // bearing the same name.
      EXPECT_EQ(bar.FindItem(d.name), it) << "found from the bar in the whole tree";
    }
  }
  // The counterpart of the bound check in the loop: it fails when the bar has fewer items than the
  // table.
  EXPECT_EQ(item, int(std::size(kItems)));
}

TEST_F(MenuBar, ShortcutTextsBecomeKeys) {
  // Since Cmd takes Qt's Control, the text "Control" becomes Meta and "Option" becomes Alt. In
  // "Cmd++" the last plus is the key itself, a lower-case letter gives the same key as a capital,
  // and a text with a missing or unknown key gives an empty sequence, not a lone modifier.
  const std::pair<const char*, QKeySequence> cases[] = {
      {"Cmd+N", ctrl(Qt::Key_N)},
      {"Cmd+Cmd+Q", ctrl(Qt::Key_Q)},
      {"Cmd+,", ctrl(Qt::Key_Comma)},
      {"Cmd+?", ctrl(Qt::Key_Question)},
      {"Cmd++", ctrl(Qt::Key_Plus)},
      {"Shift+Cmd+F5", QKeySequence(QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_F5))},
      {"Option+Control+x", QKeySequence(QKeyCombination(Qt::AltModifier | Qt::MetaModifier, Qt::Key_X))},
      {"", kNone},
      {"Cmd+", kNone},
      {"Cmd+NoSuchKey", kNone},
  };
  for (auto [text, keys] : cases) EXPECT_EQ(DesktopMenuItem::ParseShortcut(text), keys) << text;
}

TEST_F(MainWindowTest, TheWindowShowsTheSharedBarAndReachesItsItemsByName) {
  WinMain& w = window();
  QMenuBar* qbar = w.qMenuBar();
  ASSERT_NE(qbar, nullptr);
  const QList<QAction*> menus = qbar->actions();
  // Fatal, because menus[0], menus[2] and menus[3] are read below.
  ASSERT_EQ(menus.size(), 4);
  EXPECT_EQ(menus[0]->text(), Localisation::Menu_Fichier());
  EXPECT_EQ(menus[3]->text(), Localisation::Menu_Aide());
  // The Qt menus hold the bar's own actions, so state set on an item shows everywhere.
  EXPECT_TRUE(menus[0]->menu()->actions().contains(MenuBar1::instance().FindItem("Fich_Relever")->action()));

  const std::pair<const char*, DesktopMenuItem*> byAccessor[] = {
      {"AideMenu", w.AideMenu()},         {"AppleVMaJ", w.AppleVMaJ()},
      {"UntitledSeparator", w.UntitledSeparator()}, {"AppleAPropos", w.AppleAPropos()},
      {"UntitledSeparator4", w.UntitledSeparator4()}, {"AideAide", w.AideAide()},
      {"WinMenu", w.WinMenu()},           {"WinLogMenu", w.WinLogMenu()},
      {"WinProgMenu", w.WinProgMenu()},   {"UntitledSeparator5", w.UntitledSeparator5()},
      {"WinFermer", w.WinFermer()},       {"WinTteFenPplan", w.WinTteFenPplan()},
      {"EditMenu", w.EditMenu()},         {"ApplePrefs", w.ApplePrefs()},
      {"UntitledSeparator1", w.UntitledSeparator1()}, {"EditSelectAll", w.EditSelectAll()},
      {"EditClear", w.EditClear()},       {"EditPaste", w.EditPaste()},
      {"EditCopy", w.EditCopy()},         {"EditCut", w.EditCut()},
      {"UntitledSeparator3", w.UntitledSeparator3()}, {"EditUndo", w.EditUndo()},
      {"FichMenu", w.FichMenu()},         {"FichierQuitter", w.FichierQuitter()},
      {"UntitledSeparator2", w.UntitledSeparator2()}, {"FichierStop", w.FichierStop()},
      {"Fich_Purger", w.Fich_Purger()},   {"Fich_Relever", w.Fich_Relever()},
  };
  for (auto [name, item] : byAccessor) {
    // Fatal, since the next line dereferences the item.
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->Name(), name);
  }
  // The application's accessors find the same items.
  const std::pair<DesktopMenuItem*, DesktopMenuItem*> same[] = {
      {::Fich_Relever(), w.Fich_Relever()}, {::Fich_Purger(), w.Fich_Purger()},   {::FichierStop(), w.FichierStop()},
      {::ApplePrefs(), w.ApplePrefs()},     {::WinTteFenPplan(), w.WinTteFenPplan()}, {::WinFermer(), w.WinFermer()},
      {::WinProgMenu(), w.WinProgMenu()},   {::WinLogMenu(), w.WinLogMenu()},     {::AideAide(), w.AideAide()},
      {::AppleAPropos(), w.AppleAPropos()}, {::AppleVMaJ(), w.AppleVMaJ()}};
  // Compares addresses: an equal but separate item would not pass on state set through the other
  // accessor.
  for (auto [global, own] : same) EXPECT_EQ(global, own);

  // A check mark set through the application's accessor shows in the window's bar.
  ::WinProgMenu()->setHasCheckMark(true);
  EXPECT_TRUE(w.WinProgMenu()->HasCheckMark());
  QAction* shown = nullptr;
  // Finds the action by object name among those the window's third menu really holds, instead of
  // asking the bar for it, so the check covers what the user sees.
  for (QAction* a : menus[2]->menu()->actions())
    if (a->objectName() == "WinProgMenu") shown = a;
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isChecked());
  ::WinProgMenu()->setHasCheckMark(false);
  EXPECT_FALSE(shown->isChecked());
}

TEST_F(MainWindowTest, EachProgramItemHasItsHandlerAndNoOtherItemHasOne) {
  // The fixture only creates the application and sets its bar; the program's handlers have to be
  // registered here.
  Startup::_ApplicationAddMenuHandlers();
  QStringList handled;
  for (const char* name : kHandled) handled << name;
  // Checks both ways: a listed item without a handler fails, and so does an unlisted item with
  // one.
  for (const Expected& d : kItems) EXPECT_EQ(app().HasMenuHandler(d.name), handled.contains(d.name)) << d.name;
  for (const char* menu : {"FichMenu", "EditMenu", "WinMenu", "AideMenu"}) EXPECT_FALSE(app().HasMenuHandler(menu));

  // Choosing an item runs the handler of its name, and the choice counts as handled.
  QStringList chosen;
  // The recorders go in under names that already have handlers, and the comparison at the end
  // needs them to be what runs. The name is captured by value because the loop variable changes.
  for (const char* name : kHandled)
    app().AddMenuHandler(name, [&chosen, name] {
      chosen << name;
      return true;
    });
  for (const char* name : kHandled) MenuBar1::instance().FindItem(name)->action()->trigger();
  // Equal lists mean one run per trigger, in the order triggered.
  EXPECT_EQ(chosen, handled);
}

namespace {

// An application whose enabling rule the test sets.
struct ShortcutApp : DesktopApplication {
  bool enable = true;
  int enablings = 0;
  QStringList chosen;
  // Counts the call, then gives the kHandled items the state the test chose. The Edit items and
  // FichierQuitter are not touched, so they are unaffected when enable is false. It needs
  // setMenuBar to have been called first.
  void Event_MenuBarSelected() override {
    ++enablings;
    for (const char* name : kHandled) MenuBar()->FindItem(name)->setEnabled(enable);
  }
};

struct ShortcutWindow : DesktopWindow {
  int quitRequests = 0;
  ShortcutWindow() : DesktopWindow("Shortcuts") {}
  // Counts only requests made while quitting, so an ordinary close leaves quitRequests as it is.
  bool Event_CancelClosing(bool quitting) override {
    if (quitting) ++quitRequests;
    return true;
  }
};

}  // namespace

TEST_F(MenuBar, ShortcutsWorkWithTheMenusClosedAfterTheEnablingIsRecomputed) {
  ShortcutApp app;
  app.setMenuBar(&MenuBar1::instance());
  for (const char* name : kHandled)
    app.AddMenuHandler(name, [&app, name] {
      app.chosen << name;
      return true;
    });
  ShortcutWindow w;
  w.setMenuBar(&MenuBar1::instance());
  w.setBounds(50, 50, 400, 200);
  DesktopTextField field(&w, "Field");
  field.setBounds(10, 10, 200, 24);
  // The menu keys are pressed where the focus is not in a text field: some of them are a
  // text field's own keys on one desktop or another.
  DesktopButton button(&w, "Button");
  button.setBounds(10, 40, 100, 24);
  w.Show();
  w.BringToFront();
  // Qt matches a window's shortcuts only while that window is active, so key presses sent earlier
  // could be lost.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  button.SetFocus();
  QWidget* target = button.widget();

  // Disabled before the key press, enabled by the rule that runs first.
  for (const char* name : kHandled) MenuBar1::instance().FindItem(name)->setEnabled(false);
  const std::pair<int, const char*> keys[] = {{Qt::Key_N, "Fich_Relever"}, {Qt::Key_K, "Fich_Purger"},
                                              {Qt::Key_Period, "FichierStop"}, {Qt::Key_Comma, "ApplePrefs"},
                                              {Qt::Key_W, "WinFermer"},     {Qt::Key_Question, "AideAide"}};
  for (auto [key, name] : keys) {
    const int before = app.enablings;
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    // Asks for at least one recomputation, not exactly one, per key press.
    EXPECT_GT(app.enablings, before) << name;
    ASSERT_FALSE(app.chosen.isEmpty()) << name;
    // Taking the name out empties the list, so the next line proves that the key ran one handler
    // and no more.
    EXPECT_EQ(app.chosen.takeLast(), name);
    EXPECT_TRUE(app.chosen.isEmpty());
  }

  // "?" is typed with Shift on most keyboards, and Qt matches it to Ctrl+?: the enabling
  // is recomputed for it too.
  const int before = app.enablings;
  // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut, so
  // the enabling has to be recomputed at this event. Sent alone, it tests that step without
  // running an item.
  QKeyEvent shifted(QEvent::ShortcutOverride, Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(target, &shifted);
  EXPECT_GT(app.enablings, before);

  // Enabled before the key press, disabled by the rule: nothing runs.
  app.enable = false;
  // The items start out enabled, so only the rule, run at the key press, can explain that nothing
  // is chosen.
  for (const char* name : kHandled) MenuBar1::instance().FindItem(name)->setEnabled(true);
  QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(app.chosen.isEmpty());

  // Edit keys stay with the focused field; the quit item asks the windows to close.
  field.setText("some text");
  field.SetFocus();
  QLineEdit* line = field.lineEdit();
  QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(line->selectedText(), "some text");
  // Pressed from inside a text field, and with app.enable still false: the rule does not cover the
  // quit item, so its key still works.
  QTest::keyClick(line, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(w.quitRequests, 1);
}

TEST_F(MenuBar, EditItemsActOnTheFocusedField) {
  ShortcutApp app;
  app.setMenuBar(&MenuBar1::instance());
  ShortcutWindow w;
  w.setMenuBar(&MenuBar1::instance());
  w.setBounds(50, 50, 400, 200);
  DesktopTextField from(&w, "From"), to(&w, "To");
  from.setBounds(10, 10, 200, 24);
  to.setBounds(10, 40, 200, 24);
  from.setText("copied words");
  w.Show();
  w.BringToFront();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  MenuBar1& bar = MenuBar1::instance();

  from.SetFocus();
  // Brings the enabling up to date with the focused field and its selection; it is called again
  // after Select All because the selection has changed.
  bar.PrepareToShow();
  EXPECT_FALSE(bar.FindItem("EditCopy")->Enabled()) << "nothing selected";
  bar.FindItem("EditSelectAll")->action()->trigger();
  bar.PrepareToShow();
  EXPECT_TRUE(bar.FindItem("EditCopy")->Enabled());
  bar.FindItem("EditCopy")->action()->trigger();
  // Copy and paste act on whichever field has the focus at that moment, so moving it here sends
  // the text to the second field.
  to.SetFocus();
  bar.FindItem("EditPaste")->action()->trigger();
  EXPECT_EQ(to.Text(), "copied words");
  // Selects 7 characters, "copied" and the blank after it, so that clearing removes only the
  // selection and leaves "words".
  to.lineEdit()->setSelection(0, 7);
  bar.FindItem("EditClear")->action()->trigger();
  EXPECT_EQ(to.Text(), "words");
}

TEST_F(MenuBar, StartUpMakesItTheApplicationsBarWithItsHandlers) {
  Startup::InitModules();
  // Must come before App::instance() is used below. No handlers are registered by this test, so
  // those found afterwards come from the start-up.
  Startup::_EarlyStartup();
  App& app = App::instance();
  EXPECT_EQ(app.MenuBar(), &MenuBar1::instance());
  for (const char* name : kHandled) EXPECT_TRUE(app.HasMenuHandler(name)) << name;
  ASSERT_NE(::Fich_Relever(), nullptr);
  ::Fich_Relever()->setEnabled(true);
  // Runs the program's own handler, not a recorder, through the application's dispatch by name.
  EXPECT_TRUE(app.HandleMenu("Fich_Relever")) << "the choice counts as handled";
  // Undoes the start-up here because this fixture has no TearDown.
  Startup::Shutdown();
}
