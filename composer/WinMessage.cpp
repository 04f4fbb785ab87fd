// The reply composer: construction, opening and closing, the reply intake, the field
// filters and checks, the attachment list and the account's signature.

#include "composer/WinMessage.h"

#include "app/App.h"
#include "app/FileTypes.h"
#include "common/Fncts.h"
#include "common/FnctsCleanup.h"
#include "common/FnctsDialogs.h"
#include "common/FnctsFiles.h"
#include "common/FnctsHelpTags.h"
#include "common/FnctsSystem.h"
#include "common/FnctsTexts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/Application.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/system/FileType.h"
#include "texts/Localisation.h"

#include <QHeaderView>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTreeView>

using namespace platform;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
// The most attachments kept, at indexes 0 to 100: UpdtListPJ drops what lies beyond, and
// EnabDisListBtns turns the add button off at this count.
constexpr int kMaxPJ = 101;
// The longest text of an address field (To, Cc, Bcc).
constexpr int kMaxAdresses = 300;
const QString kTab = QStringLiteral("\t");

// Gives the message text and the stored signature the same line ends, so that
// PopupMenuCompte_SelectionChanged can find one at the end of the other.
QString lfOnly(QString text) {
  // The pairs go first: with the two steps exchanged, "a\r\nb" would become "a\n\nb".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

WinMessage::WinMessage() : FenetreModale(QStringLiteral("WinMessage")) {
  // The control positions in CreateControls are written for the 590 x 500 size set here; the send
  // button, for one, ends at 570 across and 480 down.
  Layout();
  CreateControls();
}

WinMessage::~WinMessage() = default;

void WinMessage::Layout() {
  setTitle(Localisation::WinMess_Title());
  setWidth(590);
  setHeight(500);
  // Event_Opening also gives up a saved frame that is smaller than this.
  setMinimumSize(450, 360);
  setMaximumSize(32000, 32000);
  setType(Types::ModalDialog);
  // A title bar without a close button: the window closes through its own buttons.
  widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setResizeable(true);
  setDefaultVisible(true);
}

void WinMessage::CreateControls() {
  using WindowKit::Place;
  // The flag right decides the anchor as well as the alignment: captions of the address fields
  // hold to the top, the attachment caption holds to the bottom and so stays beside its list.
  auto label = [&](const char* name, const QString& text, int left, int top, int width, int tab, bool right) {
    auto* l = own(new DesktopLabel(this, QString::fromLatin1(name)));
    l->setTextColor(kBlack);
    l->setText(text);
    Place(l, left, top, width, 20, right ? "LT" : "LB", tab);
    if (right) l->setTextAlignment(DesktopLabel::TextAlignments::Right);
    l->setMultiline(false);
    l->setSelectable(false);
    return l;
  };
  auto field = [&](const char* name, int top, int tab) {
    auto* f = own(new DesktopTextField(this, QString::fromLatin1(name)));
    f->setBackgroundColor(kWhite);
    f->setTextColor(kBlack);
    f->setHasBorder(true);
    Place(f, 102, top, 468, 22, "LTR", tab);
    return f;
  };
  auto button = [&](const char* name, const QString& caption, int left, int top, int width, const char* locks, int tab) {
    auto* b = own(new DesktopButton(this, QString::fromLatin1(name)));
    b->setCaption(caption);
    Place(b, left, top, width, 20, locks, tab);
    return b;
  };

  auto* body = c_.TxtAreaMessage = own(new DesktopTextArea(this, QStringLiteral("TxtAreaMessage")));
  body->setBackgroundColor(kWhite);
  body->setTextColor(kBlack);
  // Anchored on all four sides, the text takes up the height a resize adds, while the fields above
  // hold to the top and the attachment list and buttons below hold to the bottom.
  Place(body, 19, 153, 550, 240, "LTRB", 4);
  body->setHasBorder(true);
  body->setHasVerticalScrollbar(true);
  body->setHasHorizontalScrollbar(false);
  body->setAllowTabs(false);
  body->setHideSelectionWhenInactive(true);
  body->AllowSpellChecking = true;

  auto* cancel = c_.PushButtonCancel = button("PushButtonCancel", Localisation::Btn_Annuler(), 378, 460, 90, "RB", 13);
  cancel->setCancel(true);
  auto* send = c_.PushButtonSend = button("PushButtonSend", Localisation::Btn_Envoyer(), 480, 460, 90, "RB", 14);
  send->setDefault(true);

  c_.StaticTextDestinat = label("StaticTextDestinat", Localisation::StText_Destinat(), 20, 37, 80, 8, true);
  auto* to = c_.EditFieldDestEmail = field("EditFieldDestEmail", 36, 0);
  c_.StaticTextObj = label("StaticTextObj", Localisation::StText_Objet(), 20, 121, 80, 11, true);
  auto* subject = c_.EditFieldObjet = field("EditFieldObjet", 120, 3);

  // own() keeps controls only, so the socket and the two timers take the window's widget as parent
  // instead and are entered by name with registerMember.
  auto* smtp = c_.WM_SocketSMTP = new SMTPSecureSocket(widget());
  smtp->setObjectName(QStringLiteral("WM_SocketSMTP"));
  registerMember(QStringLiteral("WM_SocketSMTP"), smtp);
  smtp->setSSLConnectionType(3);

  auto* bar = c_.ProgBarSend = own(new DesktopProgressBar(this, QStringLiteral("ProgBarSend")));
  Place(bar, 20, 460, 346, 16, "LRB", 12);
  bar->setMaximumValue(0);
  bar->setVisible(false);

  auto* close = c_.TimerClose = new Timer(widget());
  close->setObjectName(QStringLiteral("TimerClose"));
  registerMember(QStringLiteral("TimerClose"), close);
  close->setRunMode(Timer::RunModes::Off);
  close->setPeriod(100);

  c_.StaticTextDestCc = label("StaticTextDestCc", Localisation::StText_DestCc(), 20, 65, 80, 9, true);
  auto* cc = c_.EditFieldDestEmCc = field("EditFieldDestEmCc", 64, 1);
  c_.StaticTextExped = label("StaticTextExped", Localisation::StText_Exped(), 20, 9, 80, 7, true);

  auto* account = c_.PopupMenuCompte = own(new DesktopPopupMenu(this, QStringLiteral("PopupMenuCompte")));
  Place(account, 104, 9, 340, 20, "LTR", 5);
  // Stands only until Event_Opening, which removes all rows and adds the account names of the main
  // window.
  account->setInitialValue(Localisation::Txt_Compte_par_defaut());
  account->setSelectedRowIndex(0);

  auto* copy = c_.CheckBoxExpCc = own(new DesktopCheckBox(this, QStringLiteral("CheckBoxExpCc")));
  copy->setCaption(Localisation::StText_DestCc());
  Place(copy, 510, 9, 60, 20, "TR", 6);

  c_.StaticTextDestBcc = label("StaticTextDestBcc", Localisation::StText_DestBcc(), 20, 93, 80, 10, true);
  auto* bcc = c_.EditFieldDestEmBcc = field("EditFieldDestEmBcc", 92, 2);

  CreerLabBlockUI(15);

  c_.StaticTextPJ = label("StaticTextPJ", Localisation::StText_PJ(), 20, 404, 25, 17, false);
  auto* supp = c_.PushButtSuppPJ = button("PushButtSuppPJ", QStringLiteral("-"), 45, 428, 26, "LB", 18);
  auto* add = c_.PushButtAddPJ = button("PushButtAddPJ", QStringLiteral("+"), 45, 404, 26, "LB", 19);

  auto* list = c_.ListboxPJ = own(new DesktopListBox(this, QStringLiteral("ListboxPJ")));
  list->setTooltip(Localisation::ListboxPJ_HT());
  Place(list, 77, 404, 492, 44, "LRB", 20);
  list->setHasBorder(true);
  list->setColumnCount(2);
  // The second column has no width: it carries each entry's index in App.WmessPJ, which
  // PushButtSuppPJ_Pressed reads back.
  list->setColumnWidths(QStringLiteral("100%, 0"));
  list->setHasHeader(false);
  list->setRowSelectionType(DesktopListBox::RowSelectionTypes::Multiple);
  list->setHasVerticalScrollbar(true);
  list->setHasHorizontalScrollbar(false);
  list->setColumnsResizable(false);

  auto* timeout = c_.TimerTimeOut = new Timer(widget());
  timeout->setObjectName(QStringLiteral("TimerTimeOut"));
  registerMember(QStringLiteral("TimerTimeOut"), timeout);
  timeout->setRunMode(Timer::RunModes::Off);
  // A starting value; Event_Opening puts the user's setting, BatchTmOutEml, in its place.
  timeout->setPeriod(10000);

  // A veil that AffCanvDrag lays over the attachment list during a drag, so it must take no
  // clicks, no focus and no place in the keyboard order.
  auto* drag = c_.CanvDrag = own(new DesktopCanvas(this, QStringLiteral("CanvDrag")));
  Place(drag, 0, 18, 16, 16, "", 21);
  drag->setVisible(false);
  drag->setEnabled(false);
  drag->setTransparent(true);
  drag->setPassesClicks(true);
  drag->setAllowFocus(false);
  drag->setTabStop(false);

  // The events, hooked once everything is set, so that nothing set above runs a handler.
  cancel->Pressed = [this, cancel] { PushButtonCancel_Pressed(cancel); };
  send->Pressed = [this, send] { PushButtonSend_Pressed(send); };
  to->TextChanged = [this, to] { EditFieldDestEmail_TextChanged(to); };
  subject->TextChanged = [this, subject] { EditFieldObjet_TextChanged(subject); };
  smtp->MailSent = [this, smtp] { WM_SocketSMTP_MailSent(smtp); };
  smtp->ServerError = [this, smtp](std::int64_t code, const QString& text, const EmailMessage& m) {
    WM_SocketSMTP_ServerError(smtp, code, text, m);
  };
  smtp->Error = [this, smtp](const RuntimeException& e) { WM_SocketSMTP_Error(smtp, e); };
  smtp->MessageSent = [this, smtp](const EmailMessage& m) { WM_SocketSMTP_MessageSent(smtp, m); };
  smtp->EndOfDataTaken = [this, smtp](const EmailMessage& m) { WM_SocketSMTP_EndOfDataTaken(smtp, m); };
  // The time-out counts silence: each step of the session starts it again.
  smtp->Progress = [this] {
    if (TimerTimeOut()->RunMode() != Timer::RunModes::Off) TimerTimeOut()->Reset();
  };
  close->Action = [this, close] { TimerClose_Action(close); };
  cc->TextChanged = [this, cc] { EditFieldDestEmCc_TextChanged(cc); };
  account->SelectionChanged = [this, account] { PopupMenuCompte_SelectionChanged(account); };
  bcc->TextChanged = [this, bcc] { EditFieldDestEmBcc_TextChanged(bcc); };
  supp->Pressed = [this, supp] { PushButtSuppPJ_Pressed(supp); };
  add->Pressed = [this, add] { PushButtAddPJ_Pressed(add); };
  list->Opening = [this, list] { ListboxPJ_Opening(list); };
  list->CellPressed = [this, list](int row, int column, int x, int y) {
    return ListboxPJ_CellPressed(list, row, column, x, y);
  };
  list->DoublePressed = [this, list] { ListboxPJ_DoublePressed(list); };
  timeout->Action = [this, timeout] { TimerTimeOut_Action(timeout); };
  list->DropObject = [this, list](const std::vector<FolderItem>& items) { ListboxPJ_DropObject(list, items); };
  list->DragEnter = [this, list](const std::vector<FolderItem>& items) { return ListboxPJ_DragEnter(list, items); };
  list->DragExit = [this, list] { ListboxPJ_DragExit(list); };
  drag->Paint = [this, drag](QPainter& g) { CanvDrag_Paint(drag, g); };
}

// ---- Opening, closing, activation

void WinMessage::Event_Opening() {
  App& app = App::instance();
  Fncts::DecPosCtrl(this);
  // From here on the program counts as busy and close requests are refused, until FermeFentr or a
  // forced quit.
  OuvrirModale();

  WindowFrame& f = app.WinMessC;
  const QRect screen = platform::ScreenRect();
  const int left = f[0], top = f[1], width = f[2], height = f[3];
  // The saved frame is used only when it lies whole on the screen, starts at 68 or lower down and
  // is not under the minimum size. On a screen 1440 wide, left 900 and width 590 reach 1490, so
  // that frame is given up; a frame of zeros fails on its top.
  if (left < 0 || top < 68 || width < MinimumWidth() || height < MinimumHeight() || screen.width() < left + width ||
      screen.height() < top + height) {
    // f refers to the frame held by App, so the stored one is replaced too. The window keeps its
    // present size and is centred across: 590 on a 1440 screen gives a left of 425.
    f[2] = std::int16_t(Width());
    f[3] = std::int16_t(Height());
    f[0] = std::int16_t((screen.width() - Width()) / 2.0);
    f[1] = 150;
  } else {
    setWidth(width);
    setHeight(height);
  }
  setLeft(f[0]);
  setTop(f[1]);

  ListboxPJ()->setAcceptFileDrop(true);
  // The setting is in seconds and the period in milliseconds: 30 gives 30000.
  TimerTimeOut()->setPeriod(int(app.BatchTmOutEml) * 1000);
  // App.WmessPJ may already hold attachments; those that can't be sent are dropped without a
  // dialog while the window is still opening.
  UpdtListPJ(false);
  CheckBoxExpCc()->setValue(app.EmCcMoi);

  // Refilling the rows is no change of account: the signature stays.
  auto* popup = PopupMenuCompte();
  const auto handler = std::move(popup->SelectionChanged);
  popup->SelectionChanged = nullptr;
  popup->RemoveAllRows();
  // Without a main window the menu stays empty, and AdresseExped then answers an empty sender.
  if (WinMain* main = WinMain::existing())
    for (const QString& name : main->UserCpte) popup->AddRow(name);
  popup->SelectionChanged = handler;

  AffMasqHelpTag(QString(), QString());
}

bool WinMessage::Event_CancelClosing(bool appQuitting) {
  // A refused request must leave before anything is changed. Past this point the close is certain,
  // for the window's own buttons and for a forced quit alike, so the cleanup below can be final.
  if (DrapMovableModal && !WindowKit::ForcedQuitClose(appQuitting))
    return FenetreModale::Event_CancelClosing(appQuitting);  // refused, one beep

  App& app = App::instance();
  // The six lists run in parallel, as UpdtMeFenetr takes the last entry of each, so they are
  // emptied together. App.WmessPJ is not among them and keeps its attachments here.
  if (!app.WmessDestEmail.isEmpty()) {
    app.WmessDestNom.clear();
    app.WmessDestEmail.clear();
    app.WmessDestEmCc.clear();
    app.WmessDestEmBcc.clear();
    app.WmessObjet.clear();
    app.WmessCorpsM.clear();
  }
  // Kept for the next opening, where Event_Opening tests it again against the screen of that
  // moment.
  app.WinMessC = WindowFrame{std::int16_t(Left()), std::int16_t(Top()), std::int16_t(Width()), std::int16_t(Height())};
  app.EmCcMoi = CheckBoxExpCc()->Value();
  // A forced quit ends a send that runs: nothing more is written to the server.
  TimerTimeOut()->setRunMode(Timer::RunModes::Off);
  // A run still pending would call FermeFentr on a window that is already closing.
  TimerClose()->setRunMode(Timer::RunModes::Off);
  WM_SocketSMTP()->RemoveAllMessages();
  WM_SocketSMTP()->Close();
  return FenetreModale::Event_CancelClosing(appQuitting);
}

void WinMessage::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }

void WinMessage::FermeFentr() { FenetreModale::FermeFentr(); }

// Closes the window only when DrapEnvMail is already set. Otherwise it sets the flag and starts
// the timer once more, so that the close comes one period later, on the next run.
void WinMessage::TimerClose_Action(Timer*) {
  // The time-out is stopped before the message is shown, so that it can't fire while the message
  // is up.
  if (TimerTimeOut()->RunMode() != Timer::RunModes::Off) {
    TimerTimeOut()->setRunMode(Timer::RunModes::Off);
    platform::MessageBox(QStringLiteral("Error ! Please contact the authors, TimerClose") + QStringLiteral("\n") +
                         QStringLiteral("TimerTimeOut should be Off"));
  }
  if (DrapEnvMail) {
    FermeFentr();
  } else {
    DrapEnvMail = true;
    TimerClose()->setRunMode(Timer::RunModes::Single);
  }
}

void WinMessage::AffMasqHelpTag(const QString& controlName, const QString& text) {
  static QStringList MemRctCtrlNomHlpTgTxt;
  // The helper gets back the list it returned at the previous call. The list is static, so it
  // outlives the window, and the next composer starts from what the last one left.
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, text);
}

// ---- Reply intake

void WinMessage::UpdtMeFenetr() {
  App& app = App::instance();
  // Either all six lists give an entry or none does: taking from only some of them would pair the
  // address of one reply with the text of another.
  if (app.WmessDestNom.isEmpty() || app.WmessDestEmail.isEmpty() || app.WmessDestEmCc.isEmpty() ||
      app.WmessDestEmBcc.isEmpty() || app.WmessObjet.isEmpty() || app.WmessCorpsM.isEmpty())
    return;
  NomDestinat = app.WmessDestNom.takeLast();
  // Setting a field runs its TextChanged filter, so addresses and a subject that come with a reply
  // are cleaned and limited just like typed ones.
  EditFieldDestEmail()->setText(app.WmessDestEmail.takeLast());
  EditFieldDestEmCc()->setText(app.WmessDestEmCc.takeLast());
  EditFieldDestEmBcc()->setText(app.WmessDestEmBcc.takeLast());
  EditFieldObjet()->setText(app.WmessObjet.takeLast());
  TxtAreaMessage()->setText(app.WmessCorpsM.takeLast());
  TxtAreaMessage()->setSelectionStart(0);
  // A flag left from the previous text would let PopupMenuCompte_SelectionChanged remove a line
  // end that belongs to this one.
  FinAjouteeEnvoi = false;
}

// ---- Field filters and checks

void WinMessage::FiltreChamp(DesktopTextField* field, int maxLength, const QString& extra) {
  const QString clean = Fncts::PurgeTexte(field->Text(), maxLength, extra, QString(), false, true);
  // Only a changed text is written back. setText raises TextChanged again, and this test ends the
  // chain as soon as the filter finds nothing more to change.
  if (clean != field->Text()) {
    Fncts::BeepNbT(1);
    field->setText(clean);
  }
}

// An address list beyond its limit loses its end back to the last whole address: a cut
// inside an address would send to a different, wrong one.
QString CoupeAdresses(const QString& list, int maxLength) {
  if (list.size() <= maxLength) return list;
  const auto separator = [](QChar c) { return c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QLatin1Char(';'); };
  // The character just past the limit is a separator, so the first maxLength characters already
  // end with a whole address.
  if (separator(list.at(maxLength))) return list.left(maxLength);
  qsizetype end = maxLength;
  while (end > 0 && !separator(list.at(end - 1))) --end;
  // One address longer than the limit: nothing whole to keep, so the plain cut.
  if (end == 0) end = maxLength;
  // Matters only after the plain cut, which can fall between the halves of a surrogate pair;
  // otherwise the last character kept is a separator.
  if (list.at(end - 1).isHighSurrogate()) --end;
  return list.left(end);
}

void WinMessage::FiltreAdresses(DesktopTextField* field) {
  // The limit goes to CoupeAdresses and not to PurgeTexte, so that a list too long is cut between
  // two addresses. Tabs and double quotes are passed as the extra characters to filter.
  const QString clean = CoupeAdresses(Fncts::PurgeTexte(field->Text(), 0, QStringLiteral("\t\""), QString(), false, true), kMaxAdresses);
  if (clean != field->Text()) {
    Fncts::BeepNbT(1);
    field->setText(clean);
  }
}

void WinMessage::EditFieldDestEmail_TextChanged(DesktopTextField* control) { FiltreAdresses(control); }
void WinMessage::EditFieldDestEmCc_TextChanged(DesktopTextField* control) { FiltreAdresses(control); }
void WinMessage::EditFieldDestEmBcc_TextChanged(DesktopTextField* control) { FiltreAdresses(control); }
void WinMessage::EditFieldObjet_TextChanged(DesktopTextField* control) { FiltreChamp(control, 55, kTab); }

QString WinMessage::AdresseExped() const {
  const int k = PopupMenuCompte()->SelectedRowIndex();
  const WinMain* main = WinMain::existing();
  // An empty answer covers a missing main window, no selected row and an account without an entry
  // in UserEmail.
  if (!main || k < 0 || k >= main->UserEmail.size()) return QString();
  // The field may hold several addresses (the account's aliases and the lists it reads):
  // the reply goes out from the first, with the name written before it.
  static const QRegularExpression separators(QStringLiteral("[ ,]"));
  QStringList words;
  for (const QString& word : main->UserEmail.at(k).split(separators, Qt::SkipEmptyParts)) {
    words << word;
    if (word.contains(QLatin1Char('@'))) break;
  }
  return words.join(QLatin1Char(' '));
}

// Rewrites the three address fields in a uniform way, then checks the sender, the recipients and
// the subject in that order. Answers 0 when all pass, or 2 at the first failure, after a dialog
// has told the user.
int WinMessage::FormatTxtFields() {
  for (DesktopTextField* f : {EditFieldDestEmail(), EditFieldDestEmCc(), EditFieldDestEmBcc()}) {
    QString t = Fncts::VrifLabelEmail(f->Text(), true);
    t = Fncts::PurgeTexte(t, 0, QString(), QStringLiteral(" "), true, true);
    t = Fncts::SepEmailsVirg(t, true, false);
    t.replace(QLatin1Char(' '), QLatin1Char(','));
    // The addresses spaced out by " , " when they fit the field so, else joined by commas
    // alone: never longer than the text the field held, so its filter cuts no address
    // the user saw.
    const QString spaced = Fncts::SepEmailsVirg(t, true, true);
    // The spaced form costs two more characters for each join: addresses of 150 and 149 characters
    // make 302 with " , " and exactly 300 with a bare comma, so here the bare comma is used.
    f->setText(spaced.size() <= kMaxAdresses ? spaced : Fncts::SepEmailsVirg(t, true, false));
  }
  const QString sender = Fncts::VrifLabelEmail(AdresseExped(), true);
  widget()->update();

  QString error;
  // Starts as true so that each branch only has to build its message; the last else alone clears
  // it. The chain stops at the first bad field, so one dialog names one field. An empty Cc or Bcc
  // passes unchecked, while an empty To still goes to ValidEmails.
  bool failed = true;
  if (!Fncts::ValidEmails(sender, 1)) error = Localisation::StText_Exped() + sender;
  else if (!Fncts::ValidEmails(EditFieldDestEmail()->Text(), 0))
    error = Localisation::StText_Destinat() + EditFieldDestEmail()->Text();
  else if (!EditFieldDestEmCc()->Text().isEmpty() && !Fncts::ValidEmails(EditFieldDestEmCc()->Text(), 0))
    error = Localisation::StText_DestCc() + EditFieldDestEmCc()->Text();
  else if (!EditFieldDestEmBcc()->Text().isEmpty() && !Fncts::ValidEmails(EditFieldDestEmBcc()->Text(), 0))
    error = Localisation::StText_DestBcc() + EditFieldDestEmBcc()->Text();
  else failed = false;

  if (failed) {
    Fncts::BeepNbT(1);
    // The text must hold one "¿%": the field's caption and content go between its two parts. A
    // translation without the marker would bring up FracTexte's developer message for part 2.
    const QString model = Localisation::Txt_EmailPasValide();
    Fncts::MyDialogBox(Fncts::FracTexte(model, 1) + error + Fncts::FracTexte(model, 2), QString(), Localisation::Btn_Ok(),
                       QString(), QString(), 0, nullptr, true);
    return 2;
  }
  // An empty subject stops the send; the dialog has only its Ok button and offers no way to go on.
  if (EditFieldObjet()->Text().isEmpty()) {
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(Localisation::Txt_Pas_EmObjet(), QString(), Localisation::Btn_Ok(), QString(), QString(), 0,
                       nullptr, true);
    return 2;
  }
  return 0;
}

// ---- Attachments

void WinMessage::UpdtListPJ(bool showDialog) {
  App& app = App::instance();
  auto& pj = app.WmessPJ;
  ListboxPJ()->RemoveAllRows();
  int n = int(pj.size());
  int i = 0;
  bool dropped = false;
  // i moves on only past an entry that is kept. After a removal the next entry has taken place i
  // and n has shrunk with the list, so nothing is skipped and the loop ends.
  while (i < n) {
    if (i < kMaxPJ) {
      const FolderItem& item = pj.at(i);
      // Only existing files stay; folders and packages go. PushButtSuppPJ_Pressed and
      // ListboxPJ_DropObject count on this, as they put empty items into the list for this loop to
      // take out.
      if (Fncts::PasNil_Existe_Alias(item, true) && !item.IsFolder() && !Fncts::IsPackage_f(item)) {
        // Only kept entries get a row, so row i shows entry i; the hidden column holds the same
        // index as text, "07" for entry 7.
        ListboxPJ()->AddRow(QStringList{Fncts::Naff(item.Name(), true, true), QString::asprintf("%02d", i)});
        ++i;
      } else {
        pj.removeAt(i);
        --n;
        dropped = true;
      }
    } else {
      // Beyond the limit i stays at 101 and the surplus goes from the end: of 103 good files the
      // first 101 remain.
      pj.removeLast();
      --n;
      dropped = true;
    }
  }
  // Event_Opening and PushButtSuppPJ_Pressed pass false, so what is dropped there brings no
  // dialog.
  if (showDialog && dropped) {
    Fncts::BeepNbT(1);
    const Fncts::AfterWait wait(this);
    Fncts::MyDialogBox(Localisation::Txt_PJqueFich(), QString(), Localisation::Btn_Ok(), QString(), QString(), 0, nullptr,
                       true);
    // A forced quit may have closed the window while the dialog was up; its buttons must not be
    // touched then.
    if (!wait.GoOn()) return;
  }
  EnabDisListBtns(n);
}

void WinMessage::EnabDisListBtns(int count) {
  PushButtAddPJ()->setEnabled(count < kMaxPJ);
  // This button's state also tells the list's click handlers whether there are attachments:
  // ListboxPJ_CellPressed and ListboxPJ_DoublePressed do nothing while it is off.
  PushButtSuppPJ()->setEnabled(count > 0);
}

void WinMessage::PushButtAddPJ_Pressed(DesktopButton*) {
  App& app = App::instance();
  const FolderItem start = app.WmessPJ.isEmpty() ? FolderItem() : app.WmessPJ.last();
  const FolderItem chosen =
      Fncts::MyDialogLoad(start, Localisation::Txt_SelectFichier(), FileTypes::Any() ? FileTypes::Any()->text() : QString(),
                          nullptr, true);
  if (chosen.isNull()) return;
  // Added without a check: UpdtListPJ takes a folder or a package out again and shows the dialog
  // about it.
  app.WmessPJ.append(chosen);
  UpdtListPJ(true);
}

void WinMessage::PushButtSuppPJ_Pressed(DesktopButton*) {
  App& app = App::instance();
  auto& pj = app.WmessPJ;
  const int last = int(pj.size()) - 1;
  const int rows = ListboxPJ()->RowCount() - 1;
  // UpdtListPJ leaves one row for each entry, so a difference means that App.WmessPJ was changed
  // without a rebuild of the list. After the message the removal still goes on, within the indexes
  // both have.
  if (last != rows)
    platform::MessageBox(QStringLiteral("Error ! Please contact the authors, they should be equal :") +
                         QStringLiteral("\n") + QStringLiteral("App.WmessPJ.LastIndex = ") + QString::number(last) +
                         QStringLiteral("\n") + QStringLiteral("ListboxPJ.LastRowIndex = ") + QString::number(rows));
  if (last == -1)
    platform::MessageBox(QStringLiteral("Error ! Please contact the authors, this button should be disabled"));
  bool removed = false;
  // With no attachments last is -1, the loop doesn't run and the method ends with a beep.
  for (int i = 0; i <= std::min(last, rows); ++i) {
    if (!ListboxPJ()->RowSelectedAt(i)) continue;
    const int index = ListboxPJ()->CellTextAt(i, 1).toInt();
    if (index >= 0 && index < pj.size()) {
      // Entries are emptied here and removed later by UpdtListPJ, because the indexes in the
      // hidden column must stay right during the loop: with entry 1 taken out at once, the row
      // marked "02" would point at the former entry 3.
      pj[index] = FolderItem();
      removed = true;
    }
  }
  if (removed) {
    if (WinMain* main = WinMain::existing()) main->JouerSon(QStringLiteral("Whit"), false);
    UpdtListPJ(false);
  } else {
    Fncts::BeepNbT(1);
  }
}

void WinMessage::ListboxPJ_Opening(DesktopListBox* control) {
  control->setColumnAlignmentAt(0, DesktopListBox::Alignments::Left);
}

bool WinMessage::ListboxPJ_CellPressed(DesktopListBox*, int row, int, int, int) {
  if (!PushButtSuppPJ()->Enabled()) return false;
  // Only a click with Alt is handled here; any other answers false and stays an ordinary click in
  // the list.
  if (!(platform::KeyModifiers() & Qt::AltModifier)) return false;
  const auto& pj = App::instance().WmessPJ;
  // Rows and entries share their numbering. A row outside the list becomes an empty item, which
  // ends in the beep below.
  const FolderItem item = row >= 0 && row < pj.size() ? Fncts::GetItemMoT_f(pj.at(row), true) : FolderItem();
  if (Fncts::PasNil_Existe_Alias(item, true)) Fncts::RevealEltFinder(item);
  else Fncts::BeepNbT(1);
  return true;
}

void WinMessage::ListboxPJ_DoublePressed(DesktopListBox* control) {
  if (!PushButtSuppPJ()->Enabled()) return;
  const auto& pj = App::instance().WmessPJ;
  // The event brings no row number, so the selected row stands for the one clicked.
  const int row = control->SelectedRowIndex();
  const FolderItem item = row >= 0 && row < pj.size() ? Fncts::GetItemMoT_f(pj.at(row), true) : FolderItem();
  if (Fncts::PasNil_Existe_Alias(item, true)) item.Open();
  else Fncts::BeepNbT(1);
}

// ext comes with its dot and in any case: ".JPG" gives image/jpeg. An extension that matches
// nothing gives an empty string, which the caller must be ready for.
QString WinMessage::RetTypeMimePJ(const QString& ext) {
  static const std::vector<std::pair<QStringList, QString>> kTypes = {
      {{".pdf"}, "application/pdf"},
      {{".png"}, "image/png"},
      {{".jpg", ".jpeg"}, "image/jpeg"},
      {{".bmp", ".dib"}, "image/x-bmp"},
      {{".jfx", ".tif", ".tiff"}, "image/tiff"},
      {{".gif"}, "image/gif"},
      {{".zip"}, "application/zip"},
      {{".gz", ".tgz"}, "application/x-gzip"},
      {{".sit", ".sitx"}, "application/x-stuffit"},
      {{".tar"}, "application/x-tar"},
      {{".asc", ".ascii", ".bas", ".c", ".class", ".cp", ".cpp", ".h", ".hp", ".hpp", ".i3", ".java", ".m2", ".m3",
        ".mak", ".text", ".txt"},
       "text/plain"},
      {{".htm", ".html"}, "text/html"},
      {{".rtf"}, "application/rtf"},
      {{".latex"}, "application/x-latex"},
      {{".mp4"}, "video/mp4"},
      {{".mpe", ".mpeg", ".mpg", ".m1s", ".m1v", ".m1a", ".m75", ".m15", ".mp2", ".mpm", ".mpv", ".mpa"}, "video/mpeg"},
      {{".avi", ".vfw"}, "video/avi"},
      {{".mp3", ".swa"}, "audio/mp3"},
      {{".aiff", ".aif", ".aifc", ".cdda"}, "audio/aiff"},
      {{".aac", ".adts"}, "audio/aac"},
      {{".wav", ".bwf"}, "audio/wav"},
      {{".mid", ".midi", ".smf", ".kar"}, "audio/mid"},
  };
  for (const auto& [exts, type] : kTypes)
    for (const QString& e : exts)
      if (ext.compare(e, Qt::CaseInsensitive) == 0) return type;
  // Tried only after the exact table, on the first three characters, so that a whole family shares
  // one type: ".xls" and ".xlsx" both give the Excel one, ".ppt" and ".pptx" the PowerPoint one.
  const QString start = ext.left(3);
  if (ext.size() >= 3 && start.compare(QStringLiteral(".xl"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("application/vnd.ms-excel");
  if (ext.size() >= 3 && start.compare(QStringLiteral(".pp"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("application/vnd.ms-powerpoint");
  return QString();
}

// ---- Sending account and signature

void WinMessage::PopupMenuCompte_SelectionChanged(DesktopPopupMenu* control) {
  const int n = control->SelectedRowIndex();
  // TampIndex is the account whose signature was last put in the text. Choosing it again, or
  // having no row selected, must leave the text alone, or the signature would be rewritten for
  // nothing.
  if (n == TampIndex || n < 0) return;
  const WinMain* main = WinMain::existing();
  const auto signature = [main](int k) {
    // An index outside the list counts as an account without a signature, so nothing is removed or
    // added for it.
    return main && k >= 0 && k < main->SignaturEm.size() ? lfOnly(main->SignaturEm.at(k)) : QString();
  };
  QString body = lfOnly(TxtAreaMessage()->Text());
  const QString old = signature(TampIndex);
  if (!old.isEmpty()) {
    // The old signature is removed only while it still stands at the very end, whatever its case:
    // "Hi\nAnn" loses the four characters of "\nAnn", and with "Bob" as the new one becomes
    // "Hi\nBob". If the user changed it or wrote below it, it stays and the new one follows.
    const QString tail = QStringLiteral("\n") + old;
    const auto endsWith = [&body](const QString& end) {
      return body.right(end.size()).compare(end, Qt::CaseInsensitive) == 0;
    };
    // The line end a failed send put after the signature goes with it.
    if (endsWith(tail)) body.chop(tail.size());
    else if (FinAjouteeEnvoi && endsWith(tail + QLatin1Char('\n'))) body.chop(tail.size() + 1);
  }
  FinAjouteeEnvoi = false;
  TampIndex = n;
  const QString fresh = signature(n);
  if (!fresh.isEmpty()) body += QStringLiteral("\n") + fresh;
  TxtAreaMessage()->setText(body);
  TxtAreaMessage()->setSelectionStart(0);
  TxtAreaMessage()->setSelectionLength(0);
}

// ---- Drag and drop of attachments

bool WinMessage::ListboxPJ_DragEnter(DesktopListBox* control, const std::vector<FolderItem>& items) {
  static QStringList TpTabExt;
  if (TpTabExt.isEmpty())
    TpTabExt = FileTypes::Any() ? FileTypes::Any()->Extensions.split(QLatin1Char(';')) : QStringList{QStringLiteral(".*")};
  // True refuses the drag and false accepts it. A full list, where the add button is off, refuses
  // everything.
  if (!PushButtAddPJ()->Enabled()) return true;
  // One acceptable item is enough to accept the whole drag; the others are sorted out after the
  // drop by UpdtListPJ.
  for (const FolderItem& item : items) {
    if (item.isNull() || !item.Exists()) continue;
    if (Fncts::RetAcceptFilDrop(item.IsFolder(), item.IsAlias(), Fncts::Extension_f(item, true), true, true, TpTabExt)) {
      // The veil takes over the list's anchors along with its place, so the two stay together if
      // the window changes size.
      AffCanvDrag(control->Left(), control->Top(), control->Width(), control->Height(), control->LockLeft,
                  control->LockTop, control->LockRight, control->LockBottom);
      return false;
    }
  }
  return true;
}

void WinMessage::ListboxPJ_DropObject(DesktopListBox*, const std::vector<FolderItem>& items) {
  // Done before the test below, so that the veil also goes when the drop is refused.
  AffCanvDrag(0, 0, -1, -1, false, false, false, false);
  if (!PushButtAddPJ()->Enabled()) {
    Fncts::BeepNbT(1);
    return;
  }
  auto& pj = App::instance().WmessPJ;
  for (const FolderItem& item : items) {
    // An item that can't be found is added as an empty one instead of being skipped, so that
    // UpdtListPJ drops it and tells the user.
    if (!item.isNull() && item.Exists()) pj.append(item.IsAlias() ? Fncts::GetItemMoT_f(item, true) : item);
    else pj.append(FolderItem());
  }
  UpdtListPJ(true);
}

void WinMessage::ListboxPJ_DragExit(DesktopListBox*) { AffCanvDrag(0, 0, -1, -1, false, false, false, false); }

void WinMessage::AffCanvDrag(int left, int top, int width, int height, bool lockLeft, bool lockTop, bool lockRight,
                             bool lockBottom) {
  DesktopCanvas* canvas = CanvDrag();
  // A negative size means hide. The canvas then goes back to its small resting place with plain
  // left and top anchors, so that it doesn't keep stretching with the window while hidden.
  if (width < 0 || height < 0) {
    canvas->setVisible(false);
    canvas->Refresh();
    canvas->setBounds(0, 18, 16, 16);
    canvas->setLocks(true, true, false, false);
  } else {
    canvas->setBounds(left, top, width, height);
    canvas->setLocks(lockLeft, lockTop, lockRight, lockBottom);
    // Shown last, so that it doesn't appear at its resting place first.
    canvas->setVisible(true);
  }
}

void WinMessage::CanvDrag_Paint(DesktopCanvas* control, QPainter& g) {
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  // Black at 30 percent: 76.5 is cut to an alpha of 76, and the rows stay readable underneath.
  g.setBrush(QColor(0, 0, 0, int(255 * 0.3)));
  g.drawRoundedRect(QRectF(0, 0, control->Width(), control->Height()), 4, 4);
}
