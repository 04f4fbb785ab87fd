#pragma once
// The history window: the records of the deleted messages, shown live while a purge adds
// them, with the export to a file in a chosen encoding, the clearing of the history and
// its size limit. One instance, WinLog::instance(), built (and shown) on first use.

#include "common/WindowKit.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCanvas.h"
#include "platform/controls/DesktopPopupMenu.h"
#include "platform/controls/DesktopSlider.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/core/Timer.h"

#include <QStringList>

namespace platform {
class DesktopMenuItem;
}

class WinLog : public WindowKit::Fenetre, public platform::ImplicitInstance<WinLog> {
  Q_OBJECT
public:
  WinLog();
  ~WinLog() override;

  // Set by an ordinary close: from then on the live history leaves the text area alone.
  bool TampClose = false;

  void Layout();
  void CreateControls();

  platform::DesktopButton* BoutonFermer() const { return c_.BoutonFermer; }
  platform::DesktopButton* BoutonEnreg() const { return c_.BoutonEnreg; }
  platform::DesktopTextArea* EditFieldLog() const { return c_.EditFieldLog; }
  platform::DesktopButton* BoutonEffacer() const { return c_.BoutonEffacer; }
  platform::DesktopSlider* SliderHistMaxTaille() const { return c_.SliderHistMaxTaille; }
  platform::DesktopPopupMenu* PopupEncodSrc() const { return c_.PopupEncodSrc; }
  platform::DesktopCanvas* CanvFocus() const { return c_.CanvFocus; }
  platform::Timer* TimerFocus() const { return c_.TimerFocus; }
  // The Window menu's item of this window.
  platform::DesktopMenuItem* WinLogMenu() const;

  void BoutonFermer_Pressed(platform::DesktopButton* control);
  void BoutonEnreg_Pressed(platform::DesktopButton* control);
  void BoutonEffacer_Pressed(platform::DesktopButton* control);
  void SliderHistMaxTaille_ValueChanged(platform::DesktopSlider* control);
  void TimerFocus_Action(platform::Timer* sender);

  void Event_Opening() override;
  bool Event_CancelClosing(bool appQuitting) override;
  void Event_Activated() override;
  bool Event_KeyDown(const QString& key) override;
  void Event_Minimized() override;

  // Applies the user's help-tag choice (empty name), or records and shows a control's new
  // help tag. The store serves every instance of the window for the whole run.
  void AffMasqHelpTag(const QString& controlName, const QString& text);
  // Program start: the store is empty until the window's first call.
  static void InitHelpTagStore();

  // The live history (mailbox request 14): appends a batch of records to the text area
  // and shows the end of the text. Only for a window that is meant to be open and not
  // closing (TampClose false).
  void AjouterHist(const QString& records);

  // The opening has ended (the slider's changes now set the limit).
  bool InitLogFini() const { return InitLog; }

private:
  void AffFinTexte();

  bool InitLog = false;

  struct Controls {
    platform::DesktopButton* BoutonFermer = nullptr;
    platform::DesktopButton* BoutonEnreg = nullptr;
    platform::DesktopTextArea* EditFieldLog = nullptr;
    platform::DesktopButton* BoutonEffacer = nullptr;
    platform::DesktopSlider* SliderHistMaxTaille = nullptr;
    platform::DesktopPopupMenu* PopupEncodSrc = nullptr;
    platform::DesktopCanvas* CanvFocus = nullptr;
    platform::Timer* TimerFocus = nullptr;
  } c_;
};

// The size limit as the slider's tooltip shows it: the kilobytes, digits grouped by three
// with a space, then the localised tail.
QString WinLogTooltipTaille(std::int32_t kilobytes);
