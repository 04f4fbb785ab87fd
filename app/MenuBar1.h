#pragma once
// The program's one menu bar: File, Edit, Window, Help. The application and the windows
// that show a menu bar (the main window, the log window) all show this one; its items
// are reached by name.

#include "platform/controls/DesktopMenuItem.h"

class MenuBar1 : public platform::DesktopMenuBar {
public:
  // The single menu bar, built on first use; it lives for the whole run.
  static MenuBar1& instance();
  static MenuBar1* existing();
  // Program start: the next instance() builds the bar anew, with no state of an earlier
  // one (which goes, with no window left to show it).
  static void InitInstance();

  // Each builds one menu: File, Edit, Window, Help.
  void Untitled0();
  void Untitled1();
  void Untitled2();
  void Untitled3();

private:
  MenuBar1();
  void addItem(const QString& menuName, platform::DesktopMenuItem* item, const QString& name, bool autoEnabled,
               const QString& text, const QString& shortcut);
  void addMenu(const QString& name, const QString& text);
};

// The eleven items the program handles, looked up by name on the application's menu bar
// at each call (none before the bar is the application's).
platform::DesktopMenuItem* Fich_Relever();
platform::DesktopMenuItem* Fich_Purger();
platform::DesktopMenuItem* FichierStop();
platform::DesktopPreferencesMenuItem* ApplePrefs();
platform::DesktopMenuItem* WinTteFenPplan();
platform::DesktopMenuItem* WinFermer();
platform::DesktopMenuItem* WinProgMenu();
platform::DesktopMenuItem* WinLogMenu();
platform::DesktopMenuItem* AideAide();
platform::DesktopApplicationMenuItem* AppleAPropos();
platform::DesktopApplicationMenuItem* AppleVMaJ();

// Every action first reads its own item: a choice that arrives while the item is
// disabled (a shortcut at the instant a run starts or ends) does nothing.
inline bool ItemEnabled(const platform::DesktopMenuItem* item) { return item && item->Enabled(); }
