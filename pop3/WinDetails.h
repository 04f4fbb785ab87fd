#pragma once
// The session details window: the account being served, the message number asked and
// the number the server's reply carried with a match sign, the run status, the spam
// count, the pause slider and the option not to delete a message whose number changed.
// A small floating window that follows the main window.

#include "platform/controls/DesktopCheckBox.h"
#include "platform/controls/DesktopSlider.h"
#include "platform/controls/DesktopTextField.h"
#include "pop3/SessionWindow.h"

#include <QStringList>

class WinDetails : public SessionWindow, public platform::ImplicitInstance<WinDetails> {
  Q_OBJECT
public:
  WinDetails();
  ~WinDetails() override;

  void Layout();
  void CreateControls();

  platform::DesktopLabel* StaticTextIDenv() const { return c_.StaticTextIDenv; }
  platform::DesktopTextField* EditFieldCpte() const { return c_.EditFieldCpte; }
  platform::DesktopLabel* StaticTextIDrecu() const { return c_.StaticTextIDrecu; }
  platform::DesktopTextField* EditFieldIDenv() const { return c_.EditFieldIDenv; }
  platform::DesktopTextField* EditFieldIDrecu() const { return c_.EditFieldIDrecu; }
  platform::DesktopLabel* StaticTextCpte() const { return c_.StaticTextCpte; }
  platform::DesktopLabel* StaticTextTest() const { return c_.StaticTextTest; }
  platform::DesktopCheckBox* CheckBoxPasSupp() const { return c_.CheckBoxPasSupp; }
  platform::DesktopLabel* StaticTextFin() const { return c_.StaticTextFin; }
  platform::DesktopLabel* StaticTextNbSpam() const { return c_.StaticTextNbSpam; }
  platform::DesktopSlider* SliderPause() const { return c_.SliderPause; }
  platform::DesktopLabel* StaticTextPause() const { return c_.StaticTextPause; }

  void CheckBoxPasSupp_ValueChanged(platform::DesktopCheckBox* control);
  void SliderPause_ValueChanged(platform::DesktopSlider* control);

  bool Event_KeyDown(const QString& key) override;
  void Event_Opening() override;
  void Event_Moved() override;
  bool Event_CancelClosing(bool appQuitting) override;

  // The two numbers, and the match sign between them when neither is empty.
  void AffIDs(const QString& sent, const QString& received);
  // Sets the help tag of one control (an empty name: shows or hides them all, as the
  // user chose).
  void AffMasqHelpTag(const QString& controlName, const QString& text);
  void RePosFenetr(bool follow, bool initial);

private:
  struct Controls {
    platform::DesktopLabel* StaticTextIDenv = nullptr;
    platform::DesktopTextField* EditFieldCpte = nullptr;
    platform::DesktopLabel* StaticTextIDrecu = nullptr;
    platform::DesktopTextField* EditFieldIDenv = nullptr;
    platform::DesktopTextField* EditFieldIDrecu = nullptr;
    platform::DesktopLabel* StaticTextCpte = nullptr;
    platform::DesktopLabel* StaticTextTest = nullptr;
    platform::DesktopCheckBox* CheckBoxPasSupp = nullptr;
    platform::DesktopLabel* StaticTextFin = nullptr;
    platform::DesktopLabel* StaticTextNbSpam = nullptr;
    platform::DesktopSlider* SliderPause = nullptr;
    platform::DesktopLabel* StaticTextPause = nullptr;
  } c_;
  QStringList MemRctCtrlNomHlpTgTxt;
};
