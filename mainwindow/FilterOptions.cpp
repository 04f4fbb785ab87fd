// The options of the Filtres tab: automatic fetching and its period, and the mail
// application started after a purge.

#include "app/App.h"
#include "app/FileTypes.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/system/SystemFolders.h"
#include "texts/Localisation.h"

void WinMain::CheckBoxAutoRel_ValueChanged(platform::DesktopCheckBox* box) {
  // The preferences set it during start-up: nothing to apply yet.
  if (!Fncts::AinitProg) return;
  CheckBoxAutoPurg()->setEnabled(box->Value());
  ChgTimerRelAuto();
}

void WinMain::EdFieldAutoRelDelai_TextChanged(platform::DesktopTextField*) {
  if (Fncts::AinitProg) ChgTimerRelAuto();
}

void WinMain::PushButtSelLapp_Pressed(platform::DesktopButton*) {
  // The dialog opens in the system's folder of applications (the last one listed).
  platform::FolderItem initial;
  for (const platform::FolderItem& folder : platform::SpecialFolder::Applications())
    if (folder.Exists()) initial = folder;
  const platform::FileType* applications = FileTypes::QueApp();
  const platform::FolderItem chosen = Fncts::MyDialogLoad(initial, Localisation::Txt_SelectApplic(),
                                                          applications ? applications->text() : QString(), nullptr, true);
  if (chosen.isNull()) return;
  QString path = Fncts::AbsPath_f(chosen, true);
  if (path.endsWith(QLatin1Char(':'))) path.chop(1);
  App& app = App::instance();
  app.MailAppPath = app.FaireMailAppPath(path);
  EditFieldLapp()->setText(app.MailAppLabel());
  CheckBoxLappApPurge()->setValue(true);
}

void WinMain::EditFieldLapp_TextChanged(platform::DesktopTextField*) {
  // A new application re-applies the automatic-fetch settings, as the period field does.
  if (Fncts::AinitProg) ChgTimerRelAuto();
}
