/*
 * Builds the single menu bar and finds its items again by name. The constructor runs the four
 * builders, each of which adds its menu first and then the items under it. The free functions at
 * the end search the bar attached to the application, not g_menuBar, so they find nothing until
 * that bar has been set. Item names are therefore shared keys: the lookups here and the handler
 * registration both depend on their exact spelling.
 */
#include "app/MenuBar1.h"

#include "platform/core/Application.h"
#include "texts/Localisation.h"

using platform::DesktopApplicationMenuItem;
using platform::DesktopMenuItem;
using platform::DesktopPreferencesMenuItem;
using platform::DesktopQuitMenuItem;

namespace {
// Null until instance() is first called, and again after InitInstance().
MenuBar1* g_menuBar = nullptr;

// Gives null when there is no application, no bar or no item of that name, and also when the item
// found is not of class T. Callers must check the result.
template <class T>
T* itemOfApp(const QString& name) {
  auto* app = platform::DesktopApplication::current();
  platform::DesktopMenuBar* bar = app ? app->MenuBar() : nullptr;
  return bar ? dynamic_cast<T*>(bar->FindItem(name)) : nullptr;
}
}  // namespace

MenuBar1& MenuBar1::instance() {
  // Never deleted: the bar lives as long as the program.
  if (!g_menuBar) g_menuBar = new MenuBar1();
  return *g_menuBar;
}

// Does not build the bar, so the result can be null.
MenuBar1* MenuBar1::existing() { return g_menuBar; }

// Any pointer to the old bar or its items is invalid after this. Start-up calls it before the new
// application object is given its bar.
void MenuBar1::InitInstance() {
  delete g_menuBar;
  // Without this reset instance() would hand out the deleted bar.
  g_menuBar = nullptr;
}

// The order of these calls is the order in which the menus are added to the bar.
MenuBar1::MenuBar1() {
  Untitled0();
  Untitled1();
  Untitled2();
  Untitled3();
}

// The name is what addItem uses to find the menu; the text is only the localised title.
void MenuBar1::addMenu(const QString& name, const QString& text) {
  auto* menu = new DesktopMenuItem();
  menu->setName(name);
  menu->setAutoEnabled(true);
  menu->setText(text);
  menu->setVisible(true);
  menu->setShortcut(QString());
  AddMenu(menu);
}

// Passing autoEnabled as false leaves the item to the program: Event_MenuBarSelected works out its
// state. The editing commands, Quit and the separators pass true and are not touched there.
void MenuBar1::addItem(const QString& menuName, DesktopMenuItem* item, const QString& name, bool autoEnabled,
                       const QString& text, const QString& shortcut) {
  item->setName(name);
  item->setAutoEnabled(autoEnabled);
  item->setText(text);
  item->setVisible(true);
  // Separators are given no shortcut, so the empty string their callers pass is ignored.
  if (!item->IsSeparator()) item->setShortcut(shortcut);
  // The menu is looked up by name and used at once, so addMenu must already have run with the same
  // name.
  Child(menuName)->AddMenu(item);
}

// The names of the three commands here reappear in the lookup functions and in the handler table;
// renaming one in a single place would break the link without a compile error.
void MenuBar1::Untitled0() {
  const QString m = QStringLiteral("FichMenu");
  addMenu(m, Localisation::Menu_Fichier());
  addItem(m, new DesktopMenuItem, QStringLiteral("Fich_Relever"), false, Localisation::Btn_Relever(), QStringLiteral("Cmd+N"));
  addItem(m, new DesktopMenuItem, QStringLiteral("Fich_Purger"), false, Localisation::Btn_Purger(), QStringLiteral("Cmd+K"));
  addItem(m, new DesktopMenuItem, QStringLiteral("FichierStop"), false, Localisation::Btn_Arreter(), QStringLiteral("Cmd+."));
  addItem(m, new DesktopMenuItem, QStringLiteral("UntitledSeparator2"), true, QStringLiteral("-"), QString());
  addItem(m, new DesktopQuitMenuItem, QStringLiteral("FichierQuitter"), true, Localisation::Btn_Quit(),
          QStringLiteral("Cmd+Cmd+Q"));
}

void MenuBar1::Untitled1() {
  const QString m = QStringLiteral("EditMenu");
  addMenu(m, Localisation::Menu_Edit());
  addItem(m, new DesktopMenuItem, QStringLiteral("EditUndo"), true, Localisation::Menu_EditUndo(),
          QStringLiteral("Cmd+Z"));
  addItem(m, new DesktopMenuItem, QStringLiteral("UntitledSeparator3"), true, QStringLiteral("-"), QString());
  addItem(m, new DesktopMenuItem, QStringLiteral("EditCut"), true, Localisation::Menu_EditCut(), QStringLiteral("Cmd+X"));
  addItem(m, new DesktopMenuItem, QStringLiteral("EditCopy"), true, Localisation::Menu_EditCopy(), QStringLiteral("Cmd+C"));
  addItem(m, new DesktopMenuItem, QStringLiteral("EditPaste"), true, Localisation::Menu_EditPaste(),
          QStringLiteral("Cmd+V"));
  addItem(m, new DesktopMenuItem, QStringLiteral("EditClear"), true, Localisation::Menu_EditClear(), QString());
  addItem(m, new DesktopMenuItem, QStringLiteral("EditSelectAll"), true, Localisation::Menu_EditSelectAll(),
          QStringLiteral("Cmd+A"));
  addItem(m, new DesktopMenuItem, QStringLiteral("UntitledSeparator1"), true, QStringLiteral("-"), QString());
  // Uses the preferences class, and the ApplePrefs lookup casts to that same class. Creating a
  // plain DesktopMenuItem here would make the lookup return null.
  addItem(m, new DesktopPreferencesMenuItem, QStringLiteral("ApplePrefs"), false,
          Localisation::Menu_Preferences_ItemText(), QStringLiteral("Cmd+,"));
}

void MenuBar1::Untitled2() {
  const QString m = QStringLiteral("WinMenu");
  addMenu(m, Localisation::Menu_Window());
  addItem(m, new DesktopMenuItem, QStringLiteral("WinTteFenPplan"), false, Localisation::Menu_WinTteFenPplan(),
          QString());
  addItem(m, new DesktopMenuItem, QStringLiteral("WinFermer"), false, Localisation::Menu_Close(), QStringLiteral("Cmd+W"));
  addItem(m, new DesktopMenuItem, QStringLiteral("UntitledSeparator5"), true, QStringLiteral("-"), QString());
  // The program name is written out because it is not translated, unlike the titles around it.
  addItem(m, new DesktopMenuItem, QStringLiteral("WinProgMenu"), false, QStringLiteral("Kestrelgate"), QString());
  addItem(m, new DesktopMenuItem, QStringLiteral("WinLogMenu"), false, Localisation::Menu_WinLog(), QString());
}

void MenuBar1::Untitled3() {
  const QString m = QStringLiteral("AideMenu");
  addMenu(m, Localisation::Menu_Aide());
  addItem(m, new DesktopMenuItem, QStringLiteral("AideAide"), false, Localisation::Menu_AideAide(), QStringLiteral("Cmd+?"));
  addItem(m, new DesktopMenuItem, QStringLiteral("UntitledSeparator4"), true, QStringLiteral("-"), QString());
  // The items from here on, the separator included, use the application menu class, while their
  // parent in this tree is still the Help menu.
  addItem(m, new DesktopApplicationMenuItem, QStringLiteral("AppleAPropos"), false, Localisation::Menu_AppleApropos(),
          QString());
  addItem(m, new DesktopApplicationMenuItem, QStringLiteral("UntitledSeparator"), true, QStringLiteral("-"), QString());
  addItem(m, new DesktopApplicationMenuItem, QStringLiteral("AppleVMaJ"), false, Localisation::Menu_AppleVMaJ(),
          QString());
}

// Each lookup searches the bar again, so no pointer is kept that could outlive a rebuilt bar.
DesktopMenuItem* Fich_Relever() { return itemOfApp<DesktopMenuItem>(QStringLiteral("Fich_Relever")); }
DesktopMenuItem* Fich_Purger() { return itemOfApp<DesktopMenuItem>(QStringLiteral("Fich_Purger")); }
DesktopMenuItem* FichierStop() { return itemOfApp<DesktopMenuItem>(QStringLiteral("FichierStop")); }
DesktopPreferencesMenuItem* ApplePrefs() { return itemOfApp<DesktopPreferencesMenuItem>(QStringLiteral("ApplePrefs")); }
DesktopMenuItem* WinTteFenPplan() { return itemOfApp<DesktopMenuItem>(QStringLiteral("WinTteFenPplan")); }
DesktopMenuItem* WinFermer() { return itemOfApp<DesktopMenuItem>(QStringLiteral("WinFermer")); }
DesktopMenuItem* WinProgMenu() { return itemOfApp<DesktopMenuItem>(QStringLiteral("WinProgMenu")); }
DesktopMenuItem* WinLogMenu() { return itemOfApp<DesktopMenuItem>(QStringLiteral("WinLogMenu")); }
DesktopMenuItem* AideAide() { return itemOfApp<DesktopMenuItem>(QStringLiteral("AideAide")); }
DesktopApplicationMenuItem* AppleAPropos() {
  return itemOfApp<DesktopApplicationMenuItem>(QStringLiteral("AppleAPropos"));
}
DesktopApplicationMenuItem* AppleVMaJ() { return itemOfApp<DesktopApplicationMenuItem>(QStringLiteral("AppleVMaJ")); }
