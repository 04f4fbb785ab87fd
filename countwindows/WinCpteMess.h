#pragma once
// The account message-count window: for every account the number of messages found at
// the last fetch, a marker that blinks over the list after new mail came while the
// program was in the background, a fetch button and a button that brings the main window
// forward. Two variants with the same members: WinCpteMessG floats above every
// application, WinCpteMessN above the program's own windows. The rest of the program
// drives them only through App::AffCpteMess and App::RefreshCpteMess.

#include "common/WindowKit.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCanvas.h"
#include "platform/controls/DesktopListBox.h"
#include "platform/core/Timer.h"

#include <QColor>
#include <cstdint>

class WinCpteMess : public WindowKit::Fenetre {
  Q_OBJECT
public:
  ~WinCpteMess() override;

  // Kept above the windows of every application (WinCpteMessG), or only above the
  // program's own windows (WinCpteMessN).
  bool Global() const { return global_; }

  // The pending list request: the row to refresh (-1: every row) and its count.
  std::int16_t Ligne = 0;
  std::int16_t NbMessLigne = 0;

  void Layout();
  void CreateControls();

  platform::DesktopListBox* ListBoxCpteMess() const { return c_.ListBoxCpteMess; }
  platform::Timer* TimerList() const { return c_.TimerList; }
  platform::DesktopButton* PushButtRel() const { return c_.PushButtRel; }
  platform::DesktopButton* PushButtShow() const { return c_.PushButtShow; }
  platform::DesktopLabel* Label1() const { return c_.Label1; }
  platform::DesktopCanvas* RectangleBounce() const { return c_.RectangleBounce; }
  platform::Timer* TimerBounceRect() const { return c_.TimerBounceRect; }

  void ListBoxCpteMess_Opening(platform::DesktopListBox* control);
  void TimerList_Action(platform::Timer* sender);
  void PushButtRel_Pressed(platform::DesktopButton* control);
  void PushButtShow_Pressed(platform::DesktopButton* control);
  void TimerBounceRect_Action(platform::Timer* sender);

  void Event_Opening() override;
  bool Event_KeyDown(const QString& key) override;
  bool Event_CancelClosing(bool appQuitting) override;
  void Event_Resized() override;
  void Event_Activated() override;

  // A list request (what App::RefreshCpteMess asks): carried out by TimerList right after
  // the current event. A request made while another is still pending turns both into a
  // rebuild, so that none is lost.
  void DemanderListe(int row, int count);
  // Starts (true) or ends (false) the blinking of the marker; a start while it blinks or
  // an end while it rests changes nothing.
  void Clignoter(bool start);

  // The count as the list shows it: a blank for no count, else its digits.
  static QString TexteNombre(int count);
  // The blink step of this variant (one counter per variant, kept for the whole run).
  std::int16_t& TampNbre();
  // The marker's fill colour (set at the opening).
  QColor CouleurMarque() const { return couleurMarque_; }

protected:
  explicit WinCpteMess(bool global);

private:
  bool global_;
  QColor couleurMarque_{255, 0, 0};
  struct Controls {
    platform::DesktopListBox* ListBoxCpteMess = nullptr;
    platform::Timer* TimerList = nullptr;
    platform::DesktopButton* PushButtRel = nullptr;
    platform::DesktopButton* PushButtShow = nullptr;
    platform::DesktopLabel* Label1 = nullptr;
    platform::DesktopCanvas* RectangleBounce = nullptr;
    platform::Timer* TimerBounceRect = nullptr;
  } c_;
};

class WinCpteMessG : public WinCpteMess, public platform::ImplicitInstance<WinCpteMessG> {
public:
  WinCpteMessG() : WinCpteMess(true) {}
};

class WinCpteMessN : public WinCpteMess, public platform::ImplicitInstance<WinCpteMessN> {
public:
  WinCpteMessN() : WinCpteMess(false) {}
};

// The variant App::WinCptMessGlobal names, without creating it; null when it is not open.
WinCpteMess* CurrentCountWindow();
