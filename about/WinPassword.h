#pragma once
// The launch-password window: asks the launch password at the end of start-up, three
// attempts. The outcome is left in App::AppPassW (see WinPassword::Demander).

#include "common/WindowKit.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopTextField.h"

#include <cstdint>

class WinPassword : public WindowKit::FenetreModale, public platform::ImplicitInstance<WinPassword> {
  Q_OBJECT
public:
  WinPassword();
  ~WinPassword() override;

  // The end of start-up's exchange with the window. With no launch password set, answers
  // true at once; otherwise shows the window modally (no parent window) and waits until
  // it closes. True: start-up goes on (the right password, or the third wrong one, after
  // which the launch password and every account's POP3 and SMTP passwords are empty in
  // memory); false: the user chose Quit and the start is refused. App::AppPassW holds the
  // launch password again (or "" after the third wrong one) when it answers true, and is
  // unchanged when it answers false.
  static bool Demander();

  void Layout();
  void CreateControls();

  platform::DesktopButton* PushButtOk() const { return c_.PushButtOk; }
  platform::DesktopButton* PushButtQuit() const { return c_.PushButtQuit; }
  platform::DesktopLabel* LabelPass() const { return c_.LabelPass; }
  platform::DesktopTextField* EditFieldAppPassW() const { return c_.EditFieldAppPassW; }

  void PushButtOk_Pressed(platform::DesktopButton* control);
  void PushButtQuit_Pressed(platform::DesktopButton* control);
  void EditFieldAppPassW_TextChanged(platform::DesktopTextField* control);

  void Event_Opening() override;
  void Event_Activated() override;

  // Number of the current attempt, 1 to 3.
  std::int16_t Essai() const { return EssNo; }

private:
  std::int16_t EssNo = 0;

  struct Controls {
    platform::DesktopButton* PushButtOk = nullptr;
    platform::DesktopButton* PushButtQuit = nullptr;
    platform::DesktopLabel* LabelPass = nullptr;
    platform::DesktopTextField* EditFieldAppPassW = nullptr;
  } c_;
};
