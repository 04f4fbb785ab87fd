// The items of the main window's menu bar, each found by name on every call.

#include "mainwindow/WinMain.h"

using namespace platform;

// Looks up items of the window's menu bar and returns them as typed pointers. The accessors below
// pass their own name and the item class they expect to this one template, which does the search
// and the checked cast. Nothing is cached, so a result reflects the bar as it is at that moment,
// and it is null when no suitable item is found.
template <class T>
T* WinMain::menuItem(const char* name) const {
  // Tested before use because the window may have no menu bar; the accessors then return null
  // instead of crashing.
  DesktopMenuBar* bar = MenuBar();
  // dynamic_cast gives null both for a name that is not found and for an item of another class, so
  // a caller cannot tell the two apart.
  return bar ? dynamic_cast<T*>(bar->FindItem(QString::fromLatin1(name))) : nullptr;
}

DesktopMenuItem* WinMain::AideMenu() const { return menuItem<DesktopMenuItem>("AideMenu"); }
// The class asked for must match the item's real one or a base of it; otherwise the result is null
// even though the name exists.
DesktopApplicationMenuItem* WinMain::AppleVMaJ() const { return menuItem<DesktopApplicationMenuItem>("AppleVMaJ"); }
DesktopApplicationMenuItem* WinMain::UntitledSeparator() const {
  return menuItem<DesktopApplicationMenuItem>("UntitledSeparator");
}
DesktopApplicationMenuItem* WinMain::AppleAPropos() const {
  return menuItem<DesktopApplicationMenuItem>("AppleAPropos");
}
DesktopMenuItem* WinMain::UntitledSeparator4() const { return menuItem<DesktopMenuItem>("UntitledSeparator4"); }
DesktopMenuItem* WinMain::AideAide() const { return menuItem<DesktopMenuItem>("AideAide"); }
DesktopMenuItem* WinMain::WinMenu() const { return menuItem<DesktopMenuItem>("WinMenu"); }
DesktopMenuItem* WinMain::WinLogMenu() const { return menuItem<DesktopMenuItem>("WinLogMenu"); }
// Closing to the background and a hidden start both clear this item's check mark, and both test
// the pointer for null first.
DesktopMenuItem* WinMain::WinProgMenu() const { return menuItem<DesktopMenuItem>("WinProgMenu"); }
DesktopMenuItem* WinMain::UntitledSeparator5() const { return menuItem<DesktopMenuItem>("UntitledSeparator5"); }
DesktopMenuItem* WinMain::WinFermer() const { return menuItem<DesktopMenuItem>("WinFermer"); }
DesktopMenuItem* WinMain::WinTteFenPplan() const { return menuItem<DesktopMenuItem>("WinTteFenPplan"); }
DesktopMenuItem* WinMain::EditMenu() const { return menuItem<DesktopMenuItem>("EditMenu"); }
DesktopPreferencesMenuItem* WinMain::ApplePrefs() const { return menuItem<DesktopPreferencesMenuItem>("ApplePrefs"); }
DesktopMenuItem* WinMain::UntitledSeparator1() const { return menuItem<DesktopMenuItem>("UntitledSeparator1"); }
DesktopMenuItem* WinMain::EditSelectAll() const { return menuItem<DesktopMenuItem>("EditSelectAll"); }
DesktopMenuItem* WinMain::EditClear() const { return menuItem<DesktopMenuItem>("EditClear"); }
DesktopMenuItem* WinMain::EditPaste() const { return menuItem<DesktopMenuItem>("EditPaste"); }
DesktopMenuItem* WinMain::EditCopy() const { return menuItem<DesktopMenuItem>("EditCopy"); }
DesktopMenuItem* WinMain::EditCut() const { return menuItem<DesktopMenuItem>("EditCut"); }
DesktopMenuItem* WinMain::UntitledSeparator3() const { return menuItem<DesktopMenuItem>("UntitledSeparator3"); }
DesktopMenuItem* WinMain::EditUndo() const { return menuItem<DesktopMenuItem>("EditUndo"); }
DesktopMenuItem* WinMain::FichMenu() const { return menuItem<DesktopMenuItem>("FichMenu"); }
DesktopQuitMenuItem* WinMain::FichierQuitter() const { return menuItem<DesktopQuitMenuItem>("FichierQuitter"); }
DesktopMenuItem* WinMain::UntitledSeparator2() const { return menuItem<DesktopMenuItem>("UntitledSeparator2"); }
DesktopMenuItem* WinMain::FichierStop() const { return menuItem<DesktopMenuItem>("FichierStop"); }
DesktopMenuItem* WinMain::Fich_Purger() const { return menuItem<DesktopMenuItem>("Fich_Purger"); }
// The name is a plain string the compiler cannot check: renaming the item in the menu bar without
// changing it here turns the result into null at run time.
DesktopMenuItem* WinMain::Fich_Relever() const { return menuItem<DesktopMenuItem>("Fich_Relever"); }
