// The about window.

#include "about/WinInfos.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Resources.h"
#include "common/Fncts.h"
#include "common/WindowKit.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"
#include "texts/Localisation.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QUrl>

using namespace platform;

namespace {

// Builds and runs the modal about window, from the menu action that shows it to the OK that closes
// it. The constructor sets the frame, then creates the controls with provisional texts, some of
// which the opening event replaces with the version, the rights holder and the licence. Handlers
// and accessors reach the controls through the plain pointers in c_, so CreateControls has to fill
// them first. Links and logo act when the button is released: the release checks that the pointer
// is still inside, then passes an address to ShowAddress. The text from TexteCompil serves as
// tooltip, copied text and mail subject.
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

// The links: the maker's site and contact address, and one author's.
const QString kWeb1 = QStringLiteral("http://people.kestrelgate.org/vorn/");
// These strings are both what a link label shows and what its click uses. The e-mail ones stay
// bare because LienMail adds the scheme; the web ones need theirs, since they are opened as they
// stand.
const QString kEmail1 = QStringLiteral("vorn@kestrelgate.org");
const QString kEmail2 = QStringLiteral("contact@kestrelgate.org");
const QString kWeb2 = QStringLiteral("https://www.kestrelgate.org/");
// The toolkit the program is built on, opened from its logo.
const QString kSiteToolkit = QStringLiteral("https://www.qt.io/");

// When this version was built; the two separators are no-break spaces.
const QString kBuildStamp = QStringLiteral("2025-09-10\u00A009:10\u00A0CET");

// Appended to the localised about text at opening. It does not go through Localisation, so it
// stays in English whatever the interface language.
const QString kLicence = QStringLiteral(
    "This program is free software: you can redistribute it and/or modify it under the terms of the GNU General "
    "Public License as published by the Free Software Foundation, either version 3 of the License, or (at your "
    "option) any later version. This program is distributed in the hope that it will be useful, but WITHOUT ANY "
    "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU "
    "General Public License for more details: https://www.gnu.org/licenses/gpl-3.0.html, or write to the Free "
    "Software Foundation, Inc., 51 Franklin Street, Fifth Floor, Boston, MA 02110-1301, USA, for a copy.");

// Both edges count as inside: on a control 160 wide and 14 high, the point (160, 14) is accepted
// and (161, 5) is not. Coordinates are relative to the control.
bool dedans(const DesktopControl* c, int x, int y) { return x >= 0 && x <= c->Width() && y >= 0 && y <= c->Height(); }

void souligner(DesktopLabel* l) {
  QFont f = l->widget()->font();
  f.setUnderline(true);
  l->widget()->setFont(f);
}

// Judges the theme by the window background, whose lightness runs from 0 to 255. The palette is
// read on each call, so the next repaint of the logo follows a change of theme.
bool modeSombre() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

QString WinInfos::TexteCompil() {
  return QStringLiteral("Kestrelgate v.") + App::instance().Version + QStringLiteral(" built for ") +
         Fncts::TypeCompil(QStringLiteral(" with ")) + QStringLiteral(" on ") + kBuildStamp;
}

// Address and subject are percent-encoded separately, so no character in them can be taken for
// part of the link's own syntax: "@" becomes "%40" and a space "%20". The encoded result is plain
// ASCII, which makes the Latin-1 conversion lossless.
QString WinInfos::LienMail(const QString& address) {
  const QString subject = QStringLiteral("About ") + TexteCompil();
  return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address)) +
         QStringLiteral("?Subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
}

WinInfos::WinInfos() : FenetreModale(QStringLiteral("WinInfos")) {
  Layout();
  CreateControls();
}

WinInfos::~WinInfos() = default;

void WinInfos::Layout() {
  setTitle(Localisation::Menu_AppleApropos());
  setWidth(430);
  setHeight(480);
  setMinimumSize(300, 300);
  setMaximumSize(32000, 32000);
  setType(Types::ModalDialog);
  // A title bar without buttons: only OK closes the window.
  widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setResizeable(false);
  // Over the main window when it shows, else in the middle of the screen.
  const WinMain* main = WinMain::existing();
  // Without a main window, or with a hidden one, the screen rectangle takes its place in the same
  // computation.
  const QRect over = main && main->Visible() ? QRect(main->Left(), main->Top(), main->Width(), main->Height())
                                             : platform::ScreenRect();
  setLeft(over.x() + (over.width() - Width()) / 2);
  // A third of the spare height goes above the window: over a main window at top 100 and 780 high,
  // the top is 100 + (780 - 480) / 3 = 200. If the main window is lower than 480 the spare height
  // is negative, and the max keeps the title bar from rising above its top.
  setTop(std::max(over.y(), over.y() + (over.height() - Height()) / 3));
  // The callers show it modally.
  setDefaultVisible(false);
}

void WinInfos::CreateControls() {
  using WindowKit::Place;
  auto label = [&](const char* name, const QColor& colour, const QString& text, int size, bool bold,
                   DesktopLabel::TextAlignments align) {
    auto* l = own(new DesktopLabel(this, QString::fromLatin1(name)));
    l->setTextColor(colour);
    l->setText(text);
    l->setFontSize(size);
    l->setBold(bold);
    l->setTextAlignment(align);
    l->setMultiline(false);
    l->setSelectable(false);
    l->setTransparent(false);
    return l;
  };
  // A link's line is 14 high, not 12: the desktop font's descenders
  // need the room.
  auto lien = [&](const char* name, const QString& target, DesktopLabel::TextAlignments align, bool email) {
    auto* l = label(name, kBlue, target, 10, false, align);
    souligner(l);
    // The handlers run long after CreateControls has returned, so they capture the label pointer
    // and the email flag by value; a reference to these locals would dangle.
    l->MouseExit = [this, l] { Lien_MouseExit(l); };
    l->MouseEnter = [this, l] { Lien_MouseEnter(l); };
    l->MouseUp = [this, l, email](int x, int y) { Lien_MouseUp(l, x, y, email); };
    l->MouseDown = [this, l](int x, int y) { return Lien_MouseDown(l, x, y); };
    return l;
  };
  using Align = DesktopLabel::TextAlignments;

  // The number is a placeholder until Event_Opening writes the real version.
  auto* version = c_.StaticTextVersion = label("StaticTextVersion", kBlack, QStringLiteral("v.0.0.0"), 10, true, Align::Right);
  // The right-hand controls end at 410, which leaves a margin of 20 in the window's width of 430:
  // 310 + 100 here, 250 + 160 for the e-mail links, 336 + 74 for OK. A new width in Layout means
  // new positions here.
  Place(version, 310, 151, 100, 16, "TR", 0);
  version->MouseUp = [this, version](int x, int y) { StaticTextVersion_MouseUp(version, x, y); };
  version->MouseDown = [this, version](int x, int y) { return StaticTextVersion_MouseDown(version, x, y); };

  c_.Web1 = lien("Web1", kWeb1, Align::Default, false);
  Place(c_.Web1, 20, 390, 190, 14, "LB", 1);
  c_.Web1->setVisible(false);

  c_.StTextCopRight = label("StTextCopRight", kBlack, Localisation::Infos_StTextCopRight(), 10, false, Align::Center);
  Place(c_.StTextCopRight, 20, 179, 390, 16, "LTR", 2);

  auto* texte = c_.TexteInfo = own(new DesktopTextArea(this, QStringLiteral("TexteInfo")));
  texte->setBackgroundColor(kWhite);
  texte->setText(Localisation::Infos_Texte());
  texte->setTextColor(kBlack);
  Place(texte, 20, 205, 390, 162, "LTRB", 3);
  texte->setFontSize(11);
  texte->setReadOnly(true);
  texte->setHasBorder(true);
  texte->setHasVerticalScrollbar(true);
  texte->setHasHorizontalScrollbar(false);
  texte->setAllowTabs(false);
  texte->setHideSelectionWhenInactive(true);
  texte->AllowSpellChecking = true;

  auto* ok = c_.BoutonOk = own(new DesktopButton(this, QStringLiteral("BoutonOk")));
  ok->setCaption(Localisation::Btn_Ok());
  Place(ok, 336, 440, 74, 20, "RB", 4);
  ok->setDefault(true);
  ok->setCancel(false);
  ok->Pressed = [this, ok] { BoutonOk_Pressed(ok); };

  c_.Email1 = lien("Email1", kEmail1, Align::Right, true);
  Place(c_.Email1, 250, 390, 160, 14, "RB", 5);
  c_.Email1->setVisible(false);

  c_.StaticTextNomProg = label("StaticTextNomProg", kBlack, QStringLiteral("Kestrelgate"), 16, true, Align::Center);
  Place(c_.StaticTextNomProg, 111, 139, 208, 36, "LTR", 6);

  c_.Email2 = lien("Email2", kEmail2, Align::Right, true);
  Place(c_.Email2, 250, 375, 160, 14, "RB", 7);
  c_.Web2 = lien("Web2", kWeb2, Align::Default, false);
  Place(c_.Web2, 20, 375, 190, 14, "LB", 8);

  auto canvas = [&](const char* name) {
    auto* c = own(new DesktopCanvas(this, QString::fromLatin1(name)));
    c->setTransparent(true);
    c->setAllowFocus(false);
    c->setTabStop(false);
    return c;
  };
  auto* icon = c_.CanvIcon = canvas("CanvIcon");
  Place(icon, 151, 14, 128, 128, "LT", 11);
  icon->Paint = [this, icon](QPainter& g) { CanvIcon_Paint(icon, g); };

  auto* logo = c_.CanvDevLogo = canvas("CanvDevLogo");
  Place(logo, 20, 439, 148, 22, "LB", 12);
  logo->Paint = [this, logo](QPainter& g) { CanvDevLogo_Paint(logo, g); };
  logo->MouseDown = [this, logo](int x, int y) { return CanvDevLogo_MouseDown(logo, x, y); };
  logo->MouseEnter = [this, logo] { CanvDevLogo_MouseEnter(logo); };
  logo->MouseExit = [this, logo] { CanvDevLogo_MouseExit(logo); };
  logo->MouseUp = [this, logo](int x, int y) { CanvDevLogo_MouseUp(logo, x, y); };

  CreerLabBlockUI(13);
}

void WinInfos::AffMasqHelpTag(const QString& controlName, const QString& text) {
  // Static, so the list outlives the call: each call hands the previous result back to
  // CmAffMasqHelpTag and keeps what it returns.
  static QStringList MemRctCtrlNomHlpTgTxt;
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, text);
}

void WinInfos::Event_Opening() {
  App& app = App::instance();
  Fncts::DecPosCtrl(this);
  OuvrirModale();
  // The separator puts two lines holding a single space between the about text and the licence.
  TexteInfo()->setText(Localisation::Infos_Texte() + QStringLiteral("\n \n \n") + kLicence);
  StaticTextVersion()->setText(QStringLiteral("v.") + app.Version);
  StaticTextVersion()->setTooltip(TexteCompil() + Localisation::Infos_StTextVersion());
  // Who holds the rights, then the closing words, both in the interface language.
  StTextCopRight()->setText(Localisation::Infos_TitulaireDroits() + Localisation::Infos_StTextCopRight());
  AffMasqHelpTag(QString(), QString());
}

void WinInfos::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }

void WinInfos::BoutonOk_Pressed(DesktopButton*) { FermeFentr(); }

bool WinInfos::StaticTextVersion_MouseDown(DesktopLabel*, int, int) { return true; }

// The key is tested at release, not at press: Option has to be down when the button comes up over
// the label, otherwise nothing is played or copied.
void WinInfos::StaticTextVersion_MouseUp(DesktopLabel* control, int x, int y) {
  if (!dedans(control, x, y) || !platform::OptionKey()) return;
  Fncts::PlayT(Bip(), false);
  Fncts::PressPapTxt(TexteCompil());
}

void WinInfos::Lien_MouseEnter(DesktopLabel* control) {
  if (control->Enabled()) control->widget()->setCursor(Qt::PointingHandCursor);
}

// Unlike the enter handler this does not ask whether the label is enabled, so a label disabled
// under the pointer still loses the hand.
void WinInfos::Lien_MouseExit(DesktopLabel* control) { control->widget()->setCursor(Qt::ArrowCursor); }

bool WinInfos::Lien_MouseDown(DesktopLabel*, int, int) { return true; }

void WinInfos::Lien_MouseUp(DesktopLabel* control, int x, int y, bool email) {
  // Reset before the inside test, so that a release outside the label restores the arrow too.
  control->widget()->setCursor(Qt::ArrowCursor);
  if (!dedans(control, x, y)) return;
  // The target is read from the label at click time: changing a link's text changes what it opens.
  Fncts::ShowAddress(email ? LienMail(control->Text()) : control->Text());
}

// Drawn at its own size from the top left corner; nothing scales it to the canvas of 128 by 128.
void WinInfos::CanvIcon_Paint(DesktopCanvas*, QPainter& g) { g.drawPixmap(0, 0, IconApp_128()); }

void WinInfos::CanvDevLogo_Paint(DesktopCanvas* control, QPainter& g) {
  // The logo is drawn large: it is shown at the canvas's height.
  const QPixmap logo = modeSombre() ? Vorn_Logo_Dm() : Vorn_Logo_Lm();
  if (logo.isNull()) return;
  // The canvas is 22 high, so the logo fills a square of 22 by 22 at its left end. An image that
  // is not square would be distorted.
  const int side = control->Height();
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.drawPixmap(QRect(0, 0, side, side), logo);
}

void WinInfos::CanvDevLogo_MouseEnter(DesktopCanvas* control) {
  if (control->Enabled()) control->widget()->setCursor(Qt::PointingHandCursor);
}

void WinInfos::CanvDevLogo_MouseExit(DesktopCanvas* control) { control->widget()->setCursor(Qt::ArrowCursor); }

bool WinInfos::CanvDevLogo_MouseDown(DesktopCanvas*, int, int) { return true; }

void WinInfos::CanvDevLogo_MouseUp(DesktopCanvas* control, int x, int y) {
  control->widget()->setCursor(Qt::ArrowCursor);
  if (dedans(control, x, y)) Fncts::ShowAddress(kSiteToolkit);
}

// Answers true even when the menu item is absent or disabled and no window opens, so the action
// counts as handled either way.
bool App::_AppleAPropos_Action() {
  if (auto* item = ::AppleAPropos(); item && item->Enabled()) WinInfos::instance().ShowModal();
  return true;
}
