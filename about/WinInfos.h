#pragma once
// The about window: icon, name, version (Alt-click copies the build text), rights line,
// the about text, the maker's links, the toolkit's logo and OK. Shown modally with
// WinInfos::instance().ShowModal(); it closes only through OK.

#include "common/WindowKit.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCanvas.h"
#include "platform/controls/DesktopTextArea.h"

class QPainter;

class WinInfos : public WindowKit::FenetreModale, public platform::ImplicitInstance<WinInfos> {
  Q_OBJECT
public:
  WinInfos();
  ~WinInfos() override;

  void Layout();
  void CreateControls();

  platform::DesktopLabel* StaticTextVersion() const { return c_.StaticTextVersion; }
  platform::DesktopLabel* Web1() const { return c_.Web1; }
  platform::DesktopLabel* StTextCopRight() const { return c_.StTextCopRight; }
  platform::DesktopTextArea* TexteInfo() const { return c_.TexteInfo; }
  platform::DesktopButton* BoutonOk() const { return c_.BoutonOk; }
  platform::DesktopLabel* Email1() const { return c_.Email1; }
  platform::DesktopLabel* StaticTextNomProg() const { return c_.StaticTextNomProg; }
  platform::DesktopLabel* Email2() const { return c_.Email2; }
  platform::DesktopLabel* Web2() const { return c_.Web2; }
  platform::DesktopCanvas* CanvIcon() const { return c_.CanvIcon; }
  platform::DesktopCanvas* CanvDevLogo() const { return c_.CanvDevLogo; }

  bool StaticTextVersion_MouseDown(platform::DesktopLabel* control, int x, int y);
  void StaticTextVersion_MouseUp(platform::DesktopLabel* control, int x, int y);
  void BoutonOk_Pressed(platform::DesktopButton* control);
  // The four link labels share their handlers: a web label opens its text, an e-mail
  // label a new message to its text.
  void Lien_MouseEnter(platform::DesktopLabel* control);
  void Lien_MouseExit(platform::DesktopLabel* control);
  bool Lien_MouseDown(platform::DesktopLabel* control, int x, int y);
  void Lien_MouseUp(platform::DesktopLabel* control, int x, int y, bool email);
  void CanvIcon_Paint(platform::DesktopCanvas* control, QPainter& g);
  void CanvDevLogo_Paint(platform::DesktopCanvas* control, QPainter& g);
  void CanvDevLogo_MouseEnter(platform::DesktopCanvas* control);
  void CanvDevLogo_MouseExit(platform::DesktopCanvas* control);
  bool CanvDevLogo_MouseDown(platform::DesktopCanvas* control, int x, int y);
  void CanvDevLogo_MouseUp(platform::DesktopCanvas* control, int x, int y);

  void Event_Opening() override;
  void Event_Activated() override;

  void AffMasqHelpTag(const QString& controlName, const QString& text);

  // "Kestrelgate v.<version> built for <platform> with <toolkit> on <build stamp>".
  static QString TexteCompil();
  // The new message to address that a click on an e-mail link opens.
  static QString LienMail(const QString& address);

private:
  struct Controls {
    platform::DesktopLabel* StaticTextVersion = nullptr;
    platform::DesktopLabel* Web1 = nullptr;
    platform::DesktopLabel* StTextCopRight = nullptr;
    platform::DesktopTextArea* TexteInfo = nullptr;
    platform::DesktopButton* BoutonOk = nullptr;
    platform::DesktopLabel* Email1 = nullptr;
    platform::DesktopLabel* StaticTextNomProg = nullptr;
    platform::DesktopLabel* Email2 = nullptr;
    platform::DesktopLabel* Web2 = nullptr;
    platform::DesktopCanvas* CanvIcon = nullptr;
    platform::DesktopCanvas* CanvDevLogo = nullptr;
  } c_;
};
