/*
 * Declares a modal dialog whose controls are created during construction and then reached through
 * accessors over one private struct of pointers. CreateControls ties the control events to the
 * handlers declared here, which filter the text, switch the login fields, copy the incoming login
 * or close the dialog. Values are loaded in Event_Opening and not in the constructor, so a window
 * that is built but not opened holds only starting values.
 */
#pragma once
// The outgoing-server dialog of the account shown in the Preferences window: it edits the
// window's SMTP buffer (WinPrefs::Wsmtp...) and writes it all back on Close; it has no
// cancel and never touches the account table.

#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCheckBox.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/controls/DesktopTextField.h"
#include "preferences/ModalWindow.h"

class WinSMTP : public ModalWindow, public platform::ImplicitInstance<WinSMTP> {
  Q_OBJECT
public:
  WinSMTP();
  ~WinSMTP() override;

  // The constructor calls both once, Layout first. A second call to CreateControls would add
  // another set of controls and redirect the accessors to it.
  void Layout();
  void CreateControls();

  // The accessors return null until CreateControls has filled the struct, which has happened by
  // the time the constructor returns.
  platform::DesktopButton* PushButtonFermer() const { return c_.PushButtonFermer; }
  platform::DesktopLabel* StaticTextMonSMTP() const { return c_.StaticTextMonSMTP; }
  platform::DesktopTextField* EditFieldSMTPserver() const { return c_.EditFieldSMTPserver; }
  platform::DesktopLabel* StaticTextMonPort() const { return c_.StaticTextMonPort; }
  platform::DesktopTextField* EditFieldPortOut() const { return c_.EditFieldPortOut; }
  platform::DesktopLabel* StaticTextMonIDem() const { return c_.StaticTextMonIDem; }
  platform::DesktopTextField* EditFieldUserNameOut() const { return c_.EditFieldUserNameOut; }
  platform::DesktopLabel* StaticTextMonPasse() const { return c_.StaticTextMonPasse; }
  platform::DesktopTextField* EditFieldUserPassOut() const { return c_.EditFieldUserPassOut; }
  platform::DesktopCheckBox* CheckBoxSSLout() const { return c_.CheckBoxSSLout; }
  platform::DesktopTextField* EditFieldSSLTypeOut() const { return c_.EditFieldSSLTypeOut; }
  platform::DesktopTextField* EditFieldSMTPMode() const { return c_.EditFieldSMTPMode; }
  platform::DesktopCheckBox* CheckBoxAuthentif() const { return c_.CheckBoxAuthentif; }
  platform::DesktopTextArea* TextAreaSignat() const { return c_.TextAreaSignat; }
  platform::DesktopLabel* StaticTextSignat() const { return c_.StaticTextSignat; }
  platform::DesktopButton* PushButtIntKey() const { return c_.PushButtIntKey; }

  // The text and check box handlers work on the control passed in, while the two button handlers
  // ignore their argument and use the accessors.
  void PushButtonFermer_Pressed(platform::DesktopButton* control);
  void EditFieldSMTPserver_TextChanged(platform::DesktopTextField* control);
  void EditFieldPortOut_TextChanged(platform::DesktopTextField* control);
  void EditFieldPortOut_FocusLost(platform::DesktopTextField* control);
  void EditFieldUserNameOut_TextChanged(platform::DesktopTextField* control);
  void EditFieldUserPassOut_TextChanged(platform::DesktopTextField* control);
  void EditFieldSSLTypeOut_TextChanged(platform::DesktopTextField* control);
  void EditFieldSMTPMode_TextChanged(platform::DesktopTextField* control);
  void CheckBoxAuthentif_ValueChanged(platform::DesktopCheckBox* control);
  void TextAreaSignat_TextChanged(platform::DesktopTextArea* control);
  void PushButtIntKey_Pressed(platform::DesktopButton* control);

  void Event_Opening() override;
  // Event_Opening passes two empty strings; the list that the helper returns is kept for the next
  // call.
  void AffMasqHelpTag(const QString& controlName, const QString& tip);

private:
  // Plain pointers that start as null; the defaulted destructor deletes nothing through them. A
  // new control needs a member here, an accessor above and its creation in CreateControls.
  struct Controls {
    platform::DesktopButton* PushButtonFermer = nullptr;
    platform::DesktopLabel* StaticTextMonSMTP = nullptr;
    platform::DesktopTextField* EditFieldSMTPserver = nullptr;
    platform::DesktopLabel* StaticTextMonPort = nullptr;
    platform::DesktopTextField* EditFieldPortOut = nullptr;
    platform::DesktopLabel* StaticTextMonIDem = nullptr;
    platform::DesktopTextField* EditFieldUserNameOut = nullptr;
    platform::DesktopLabel* StaticTextMonPasse = nullptr;
    platform::DesktopTextField* EditFieldUserPassOut = nullptr;
    platform::DesktopCheckBox* CheckBoxSSLout = nullptr;
    platform::DesktopTextField* EditFieldSSLTypeOut = nullptr;
    platform::DesktopTextField* EditFieldSMTPMode = nullptr;
    platform::DesktopCheckBox* CheckBoxAuthentif = nullptr;
    platform::DesktopTextArea* TextAreaSignat = nullptr;
    platform::DesktopLabel* StaticTextSignat = nullptr;
    platform::DesktopButton* PushButtIntKey = nullptr;
  } c_;
};
