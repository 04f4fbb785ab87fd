// Construction of the main window: its own settings, then its 64 controls in their
// creation order. For each control: made and registered under its name, the settings
// that come from code (texts, help tags, colours), its settings (place, anchors,
// keyboard order, visibility, font, options), and last its event handlers, so that no
// handler runs while the window is built.

#include "app/MenuBar1.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "texts/Localisation.h"

using namespace platform;

namespace {

// Place and size in the window's content coordinates, anchors as letters of "LTRB", and
// the keyboard order among the controls of the same parent.
void place(DesktopControl* c, int left, int top, int width, int height, const char* locks, int tabIndex) {
  c->setBounds(left, top, width, height);
  // The letters may come in any order, and a missing one leaves that side free: "RB" gives false,
  // false, true, true, so the control keeps its distance to the right and bottom edges. The test
  // is case-sensitive and other letters are ignored without a warning, so a typing error silently
  // loses an anchor.
  const QString l = QString::fromLatin1(locks);
  c->setLocks(l.contains(QLatin1Char('L')), l.contains(QLatin1Char('T')), l.contains(QLatin1Char('R')),
              l.contains(QLatin1Char('B')));
  // The number is stored as given and duplicates are not checked. The count is kept per parent,
  // which is why the tab panel and the fetch button inside the window can both have 1.
  c->TabIndex = tabIndex;
}

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// The values are positions in the text given to setPanels in CreateControls, where the Messages
// caption comes first and the Filtres caption second. Reordering the captions without changing
// these values would put the controls on the wrong page. Where a page is asked for, -1 means no
// page.
enum Page { Messages = 0, Filtres = 1 };

}  // namespace

// Stores a control just made with new in owned_ and returns the same pointer with its exact type,
// so the caller can go on with the settings of that class and keep the pointer in c_. Call it once
// per control. Timers, threads and the URL connection do not pass through here.
template <class T>
T* WinMain::own(T* control) {
  owned_.emplace_back(control);
  return control;
}

// Sets up the frame and makes no control. The coordinates in CreateControls are drawn for this 800
// by 660 size: the tab panel ends at 9 + 782 = 791, nine short of the right edge, and the fetch
// button ends at 632 + 20 = 652, eight above the bottom. Changing the size here means reworking
// those figures, since anchors keep the distances they start with.
void WinMain::Layout() {
  setMenuBar(&MenuBar1::instance());
  setWidth(800);
  setHeight(660);
  setResizeable(true);
  setMinimumSize(500, 300);
  setMaximumSize(32000, 32000);
  setType(Types::Document);
  setTitle(QStringLiteral("Kestrelgate"));
  // Built hidden: the end of start-up shows it or not.
  setDefaultVisible(false);
}

// Small local functions make the common kinds of control with their shared settings; the code
// after each call then overrides what differs. The pointer goes into c_ for the rest of the class
// and is copied into the handlers, which forward to a WinMain method with the control as first
// argument. The handlers hold plain pointers, so a control must live as long as its events can
// fire. A second call would make a second set under the same names and overwrite c_.
void WinMain::CreateControls() {
  // 1
  auto* tabs = c_.TabPanelMessFiltr = own(new DesktopTabPanel(this, QStringLiteral("TabPanelMessFiltr")));
  // The captions are separated by a carriage return. The panels are set before any control is
  // appended, and the page numbers used further down count them in this order.
  tabs->setPanels(Localisation::Panel_Messages() + QLatin1Char('\r') + Localisation::Panel_Filtres());
  // Anchored on four sides, the panel takes up the whole change when the window is resized. It
  // ends at 4 + 620 = 624, leaving the strip below for the controls placed directly on the window
  // from 631 down.
  place(tabs, 9, 4, 782, 620, "LTRB", 1);
  tabs->setSmallTabs(false);
  tabs->setFontSize(12);
  tabs->setSelectedPanelIndex(Messages);

  // Labels: black text (a fixed colour), one line, not selectable.
  auto label = [this, tabs](const char* name, int page, const QString& text) {
    auto* l = own(new DesktopLabel(this, QString::fromLatin1(name)));
    l->setText(text);
    l->setTextColor(kBlack);
    l->setMultiline(false);
    l->setSelectable(false);
    // With page -1 the label stays directly on the window, outside both tabs; the status line
    // Infos is made that way. For the others, Append comes before the caller's place, so the
    // control is already on its page when it gets its bounds.
    if (page >= 0) tabs->Append(l, page);
    return l;
  };
  auto button = [this, tabs](const char* name, int page, const QString& caption, const QString& helpTag) {
    auto* b = own(new DesktopButton(this, QString::fromLatin1(name)));
    b->setCaption(caption);
    b->setTooltip(helpTag);
    b->MacButtonStyle = 0;
    // No button made here answers as the window's default or cancel button, so a purge or a
    // reclassification needs an explicit press.
    b->setDefault(false);
    b->setCancel(false);
    if (page >= 0) tabs->Append(b, page);
    return b;
  };
  // Fields of the Filtres tab: a border, white on black in both appearances, one line.
  auto field = [this, tabs](const char* name, const QString& text) {
    auto* f = own(new DesktopTextField(this, QString::fromLatin1(name)));
    f->setText(text);
    // Text and background are fixed together, black on white. Fixing just one would leave the
    // other to the system appearance and could make the text unreadable.
    f->setTextColor(kBlack);
    f->setBackgroundColor(kWhite);
    f->setHasBorder(true);
    f->setReadOnly(false);
    f->setTextAlignment(DesktopTextField::TextAlignments::Left);
    tabs->Append(f, Filtres);
    return f;
  };
  auto checkBox = [this, tabs](const char* name, const QString& caption, const QString& helpTag) {
    auto* c = own(new DesktopCheckBox(this, QString::fromLatin1(name)));
    c->setCaption(caption);
    c->setTooltip(helpTag);
    // Unchecked is the starting state; a caller that wants another one sets it before attaching
    // ValueChanged, as CheckBoxVerifDest does.
    c->setValue(false);
    tabs->Append(c, Filtres);
    return c;
  };
  // Word lists: one column, no header, multiple selection, fixed column.
  auto wordList = [this, tabs](const char* name) {
    auto* l = own(new DesktopListBox(this, QString::fromLatin1(name)));
    l->setColumnCount(1);
    l->setHasHeader(false);
    l->setHasBorder(true);
    l->setHasVerticalScrollbar(true);
    l->setHasHorizontalScrollbar(false);
    l->setRowSelectionType(DesktopListBox::RowSelectionTypes::Multiple);
    l->setColumnsResizable(false);
    l->setFontSize(11);
    tabs->Append(l, Filtres);
    return l;
  };
  auto timer = [this](const char* name, int period) {
    // The timer gets the window as parent instead of going through own, so its object name and its
    // registration are done by hand here.
    auto* t = new Timer(this);
    t->setObjectName(QString::fromLatin1(name));
    registerMember(QString::fromLatin1(name), t);
    // Made switched off, so no Action can fire during the build; the code that needs a timer has
    // to turn it on.
    t->setRunMode(Timer::RunModes::Off);
    t->setPeriod(period);
    return t;
  };
  auto thread = [this](const char* name) {
    // threads_ holds a smart pointer to each Thread, so the raw pointer taken below stays valid
    // when the vector grows: the pointers move, the threads do not. It becomes invalid if the
    // entry is removed. Nothing here starts the thread.
    threads_.push_back(std::make_unique<Thread>());
    Thread* t = threads_.back().get();
    registerMember(QString::fromLatin1(name), t);
    return t;
  };

  // 2
  auto* sep = c_.StaticTextSep = label("StaticTextSep", Messages, QStringLiteral("•"));
  sep->setTextColor(QColor(0x77, 0x77, 0x77));
  // The bar lies between the message list, which ends at 40 + 215 = 255, and the source text,
  // which begins at 266. From 249 to 269 it overlaps both a little, which gives the mouse a taller
  // strip than the 11-pixel gap. Moving one of the three means adjusting the others.
  place(sep, 20, 249, 760, 20, "LTR", 2);
  sep->setTextAlignment(DesktopLabel::TextAlignments::Center);
  sep->setTransparent(false);
  sep->MouseDown = [this, sep](int x, int y) { return StaticTextSep_MouseDown(sep, x, y); };
  sep->MouseDrag = [this, sep](int x, int y) { StaticTextSep_MouseDrag(sep, x, y); };
  sep->MouseEnter = [this, sep] { StaticTextSep_MouseEnter(sep); };
  sep->MouseExit = [this, sep] { StaticTextSep_MouseExit(sep); };
  sep->MouseUp = [this, sep](int x, int y) { StaticTextSep_MouseUp(sep, x, y); };

  // 3
  auto* repOut = c_.PushButtRepOutApp =
      button("PushButtRepOutApp", Messages, QStringLiteral("@"), Localisation::BevBtn_RepOutApp_HT());
  place(repOut, 723, 597, 26, 20, "RB", 8);
  repOut->Pressed = [this, repOut] { PushButtRepOutApp_Pressed(repOut); };

  // 4, 5: text sizes, 11 selected (row 2)
  auto sizes = [this, tabs](const char* name, int from, int to, const QString& helpTag) {
    auto* p = own(new DesktopPopupMenu(this, QString::fromLatin1(name)));
    p->setTooltip(helpTag);
    QStringList rows;
    // Both bounds are included: 9 to 19 gives 11 rows, 9 to 16 gives 8.
    for (int s = from; s <= to; ++s) rows << QString::number(s);
    p->setInitialValue(rows.join(QLatin1Char('\n')));
    // The index counts from 0, so row 2 is from + 2, which is 11 for a list that starts at 9 and
    // matches the font size 11 given to the message list and the source text. A different first
    // size needs a different row. The rows must be in place before the selection, and
    // SelectionChanged is attached later, so this choice does not run the handler.
    p->setSelectedRowIndex(2);
    tabs->Append(p, Messages);
    return p;
  };
  auto* sizeFields = c_.PopupTailleTextEdField =
      sizes("PopupTailleTextEdField", 9, 19, Localisation::PopupTtEdF_HT());
  place(sizeFields, 22, 596, 60, 20, "LB", 9);
  sizeFields->SelectionChanged = [this, sizeFields] { PopupTailleTextEdField_SelectionChanged(sizeFields); };
  auto* sizeLists = c_.PopupTailleTextListes = sizes("PopupTailleTextListes", 9, 16, Localisation::PopupTtList_HT());
  place(sizeLists, 88, 596, 60, 20, "LB", 10);
  sizeLists->SelectionChanged = [this, sizeLists] { PopupTailleTextListes_SelectionChanged(sizeLists); };

  // 6
  auto* list = c_.ListBoxMessages = own(new DesktopListBox(this, QStringLiteral("ListBoxMessages")));
  // The column count, the headings and the width list further down describe the same 13 columns
  // and have to be changed together.
  list->setColumnCount(13);
  list->setHasHeader(true);
  list->setInitialValue(Localisation::Messages_Liste_TitreCol());
  tabs->Append(list, Messages);
  // No bottom anchor: when the window grows in height the list keeps its 215 pixels and the source
  // text, anchored on four sides, takes the extra.
  place(list, 22, 40, 756, 215, "LTR", 0);
  list->setRowSelectionType(DesktopListBox::RowSelectionTypes::Multiple);
  list->setColumnsResizable(true);
  // No column is the sorting column at the start, so the rows stay in the order they are added
  // until a sort is asked for.
  list->setSortingColumn(-1);
  list->setHasBorder(true);
  list->setHasVerticalScrollbar(true);
  list->setHasHorizontalScrollbar(false);
  list->setFontSize(11);
  // One entry per column. The fixed ones add up to 20 + 30 + 30 + 120 + 70 + 40 = 310; the starred
  // ones share the rest in 5 parts, so of 756 - 310 = 446 pixels about 89 go to column 3 and 178
  // each to columns 4 and 5, before borders and scrollbar. Columns 9 to 12 have no width: they
  // exist in each row but are not seen.
  list->setColumnWidths(QStringLiteral("20,30,30,*,2*,2*,120,70,40,0,0,0,0"));
  KeepHeadingsWhole();
  list->Opening = [this, list] { ListBoxMessages_Opening(list); };
  // The result parameter is a reference, so the order decided in ListBoxMessages_RowComparison is
  // written straight into the caller's variable, while the return value is passed back unchanged.
  list->RowComparison = [this, list](int r1, int r2, int column, int& result) {
    return ListBoxMessages_RowComparison(list, r1, r2, column, result);
  };
  list->DoublePressed = [this, list] { ListBoxMessages_DoublePressed(list); };
  list->KeyDown = [this, list](const QString& key) { return ListBoxMessages_KeyDown(list, key); };
  list->CellPressed = [this, list](int row, int column, int x, int y) {
    return ListBoxMessages_CellPressed(list, row, column, x, y);
  };
  list->RowPicture = [this, list](int row) { return ListBoxMessages_RowPicture(list, row); };

  // 7
  auto* source = c_.TxtAreaSource = own(new DesktopTextArea(this, QStringLiteral("TxtAreaSource")));
  source->setBackgroundColor(kWhite);
  source->setTextColor(kBlack);
  tabs->Append(source, Messages);
  place(source, 22, 266, 756, 326, "LTRB", 1);
  source->setText(QString());
  // Read-only concerns the user; code can still replace the text.
  source->setReadOnly(true);
  source->setFontSize(11);
  source->setHasBorder(true);
  source->setHasVerticalScrollbar(true);
  source->setHasHorizontalScrollbar(false);
  source->setHideSelectionWhenInactive(true);
  source->setAllowTabs(false);
  source->AllowSpellChecking = true;
  source->ConstructContextualMenu = [this, source](DesktopMenuItem* base, int x, int y) {
    return TxtAreaSource_ConstructContextualMenu(source, base, x, y);
  };
  source->ContextualMenuItemSelected = [this, source](DesktopMenuItem* item) {
    return TxtAreaSource_ContextualMenuItemSelected(source, item);
  };
  source->MouseDown = [this, source](int x, int y) { return TxtAreaSource_MouseDown(source, x, y); };

  // 8, 9
  auto* pass = c_.ListBoxMotsPasser = wordList("ListBoxMotsPasser");
  place(pass, 255, 60, 212, 520, "LTB", 18);
  pass->CellPressed = [this, pass](int row, int column, int x, int y) {
    return ListBoxMotsPasser_CellPressed(pass, row, column, x, y);
  };
  pass->KeyDown = [this, pass](const QString& key) { return ListBoxMotsPasser_KeyDown(pass, key); };
  auto* block = c_.ListBoxMotsBloquer = wordList("ListBoxMotsBloquer");
  // The blocking list is made second but stands on the left, and its keyboard number 13 comes
  // before the 18 of the passing list. Both keep their width of 212 and stretch in height, ending
  // at 60 + 520 = 580, ten above the entry fields, which follow the bottom edge.
  place(block, 29, 60, 212, 520, "LTB", 13);
  block->CellPressed = [this, block](int row, int column, int x, int y) {
    return ListBoxMotsBloquer_CellPressed(block, row, column, x, y);
  };
  block->KeyDown = [this, block](const QString& key) { return ListBoxMotsBloquer_KeyDown(block, key); };

  // 10, 11
  c_.StaticTextWordBlock = label("StaticTextWordBlock", Filtres, Localisation::StText_WordBlock());
  place(c_.StaticTextWordBlock, 32, 39, 205, 18, "LT", 12);
  c_.StaticTextWordBlock->setFontSize(11);
  c_.StaticTextWordPass = label("StaticTextWordPass", Filtres, Localisation::StText_WordPass());
  place(c_.StaticTextWordPass, 258, 39, 205, 18, "LT", 17);
  c_.StaticTextWordPass->setFontSize(11);

  // 12, 13
  auto* fieldBlock = c_.EditFieldBloquer = field("EditFieldBloquer", QString());
  // The field, "-" and "+" fill exactly the width of the list above with gaps of 3: 29 + 154 =
  // 183, the "-" from 186 to 212, the "+" from 215 to 241, which is also 29 + 212. The passing
  // side repeats this from 255 to 467. A change of one width has to be carried to the others.
  place(fieldBlock, 29, 590, 154, 22, "LB", 0);
  fieldBlock->setFontSize(11);
  fieldBlock->FocusReceived = [this, fieldBlock] { EditFieldBloquer_FocusReceived(fieldBlock); };
  auto* fieldPass = c_.EditFieldPasser = field("EditFieldPasser", QString());
  place(fieldPass, 255, 590, 154, 22, "LB", 1);
  fieldPass->setFontSize(11);
  fieldPass->FocusReceived = [this, fieldPass] { EditFieldPasser_FocusReceived(fieldPass); };

  // 14, 15, 16: "Charger les [200] premières lignes du message"
  c_.StTextChargLes = label("StTextChargLes", Filtres, Localisation::StText_ChargLes());
  place(c_.StTextChargLes, 580, 55, 132, 20, "TR", 12);
  c_.StTextChargLes->setTextAlignment(DesktopLabel::TextAlignments::Right);
  c_.StTextPremLignes = label("StTextPremLignes", Filtres, Localisation::StText_PremLignes());
  place(c_.StTextPremLignes, 580, 77, 190, 20, "TR", 14);
  c_.StTextPremLignes->setTextAlignment(DesktopLabel::TextAlignments::Right);
  c_.EditFieldNbLignCharg = field("EditFieldNbLignCharg", QStringLiteral("200"));
  place(c_.EditFieldNbLignCharg, 715, 54, 55, 22, "TR", 2);
  // The mask has six digit places, so the value cannot exceed 999999. It is set after the starting
  // text "200", which fits it.
  c_.EditFieldNbLignCharg->setInputMask(QStringLiteral("999999"));

  // 17
  auto* verifDest = c_.CheckBoxVerifDest =
      checkBox("CheckBoxVerifDest", Localisation::ChBoxVerifDest(), Localisation::ChBoxVerifDest_HT());
  place(verifDest, 580, 109, 190, 20, "TR", 11);
  verifDest->setFontSize(12);
  // Replaces the unchecked state given by checkBox. It stands before the handler is attached, so
  // CheckBoxVerifDest_ValueChanged does not run for this starting value.
  verifDest->setValue(true);
  verifDest->ValueChanged = [this, verifDest] { CheckBoxVerifDest_ValueChanged(verifDest); };

  // 18 to 21: the whole-list class buttons
  auto* blockUnknown = c_.PushButtBloquerInc =
      button("PushButtBloquerInc", Filtres, Localisation::Btn_Bloquer_Inc(), Localisation::Btn_Bloquer_Inc_HT());
  place(blockUnknown, 580, 210, 190, 20, "TR", 2);
  blockUnknown->Pressed = [this, blockUnknown] { PushButtBloquerInc_Pressed(blockUnknown); };
  auto* passAll = c_.PushButtTtPasser =
      button("PushButtTtPasser", Filtres, Localisation::Btn_Tt_Laiss_Pass(), Localisation::Btn_Tt_Laiss_Pass_HT());
  place(passAll, 580, 240, 190, 22, "TR", 3);
  passAll->Pressed = [this, passAll] { PushButtTtPasser_Pressed(passAll); };
  auto* blockAll = c_.PushButtTtBloquer =
      button("PushButtTtBloquer", Filtres, Localisation::Btn_Tt_Bloquer(), Localisation::Btn_Tt_Bloquer_HT());
  place(blockAll, 580, 270, 190, 22, "TR", 4);
  blockAll->Pressed = [this, blockAll] { PushButtTtBloquer_Pressed(blockAll); };
  auto* verifList = c_.PushButtVerifListe =
      button("PushButtVerifListe", Filtres, Localisation::Btn_Verif_liste(), Localisation::Btn_Verif_liste_HT());
  // Made last of the four but shown first: from top to bottom they stand at 180, 210, 240 and 270,
  // and their keyboard numbers 1 to 4 follow that order, not the order of creation.
  place(verifList, 580, 180, 190, 20, "TR", 1);
  verifList->Pressed = [this, verifList] { PushButtVerifListe_Pressed(verifList); };

  // 22 to 27: automatic fetch and purge
  auto* autoFetch = c_.CheckBoxAutoRel =
      checkBox("CheckBoxAutoRel", Localisation::ChBoxAutoRel(), Localisation::ChBoxAutoRel_HT());
  place(autoFetch, 580, 536, 190, 20, "RB", 6);
  autoFetch->ValueChanged = [this, autoFetch] { CheckBoxAutoRel_ValueChanged(autoFetch); };
  auto* delay = c_.EdFieldAutoRelDelai = field("EdFieldAutoRelDelai", QStringLiteral("5"));
  place(delay, 681, 557, 41, 22, "RB", 3);
  // Three digit places, so at most 999. The text "5" and the mask are both set before TextChanged
  // is attached, so the handler first runs on a later change.
  delay->setInputMask(QStringLiteral("999"));
  delay->TextChanged = [this, delay] { EdFieldAutoRelDelai_TextChanged(delay); };
  c_.StTextAutoRelB = label("StTextAutoRelB", Filtres, Localisation::StText_Mn());
  place(c_.StTextAutoRelB, 725, 558, 45, 20, "RB", 9);
  c_.CheckBoxAutoPurg = checkBox("CheckBoxAutoPurg", Localisation::ChBoxAutoPurg(), Localisation::ChBoxAutoPurg_HT());
  place(c_.CheckBoxAutoPurg, 580, 580, 190, 20, "RB", 10);
  c_.StTextAutoRelA = label("StTextAutoRelA", Filtres, Localisation::StText_PeriodRelAuto());
  // Starts the line that reads label A, delay, label B: 580 + 98 = 678, the field from 681 to 722,
  // the unit from 725 to 770. All three hold to the right and bottom edges, so they move together.
  place(c_.StTextAutoRelA, 580, 558, 98, 20, "RB", 7);
  c_.StTextAutoRelA->setTextAlignment(DesktopLabel::TextAlignments::Right);
  c_.CheckBoxRelApPurge =
      checkBox("CheckBoxRelApPurge", Localisation::ChBoxRelApPurge(), Localisation::ChBoxRelApPurge_HT());
  place(c_.CheckBoxRelApPurge, 580, 422, 188, 20, "TR", 5);

  // 28 to 31: reclassify the selected messages
  auto* touchFd = c_.PushButtTouchFd =
      button("PushButtTouchFd", Messages, QStringLiteral("→"), Localisation::BevBtn_Touch_HT());
  // The small buttons under the source text are 26 wide and start every 29 pixels: 607, 636, 665,
  // 694, 723 and 752. The last ends at 778, level with the right edge of the list, 22 + 756. The
  // four reclassifying buttons share one help tag but have a handler each.
  place(touchFd, 694, 597, 26, 20, "RB", 7);
  touchFd->Pressed = [this, touchFd] { PushButtTouchFd_Pressed(touchFd); };
  auto* touchFg = c_.PushButtTouchFg =
      button("PushButtTouchFg", Messages, QStringLiteral("←"), Localisation::BevBtn_Touch_HT());
  place(touchFg, 665, 597, 26, 20, "RB", 6);
  touchFg->Pressed = [this, touchFg] { PushButtTouchFg_Pressed(touchFg); };
  auto* touchV = c_.PushButtTouchV = button("PushButtTouchV", Messages, QStringLiteral("V"), Localisation::BevBtn_Touch_HT());
  place(touchV, 607, 597, 26, 20, "RB", 4);
  touchV->Pressed = [this, touchV] { PushButtTouchV_Pressed(touchV); };
  auto* touchB = c_.PushButtTouchB = button("PushButtTouchB", Messages, QStringLiteral("B"), Localisation::BevBtn_Touch_HT());
  place(touchB, 636, 597, 26, 20, "RB", 5);
  touchB->Pressed = [this, touchB] { PushButtTouchB_Pressed(touchB); };

  // 32 to 34: the mail application started after a purge
  c_.CheckBoxLappApPurge = checkBox("CheckBoxLappApPurge", Localisation::ChBoxLappApPurge(), QString());
  place(c_.CheckBoxLappApPurge, 580, 320, 190, 20, "TR", 22);
  auto* selApp = c_.PushButtSelLapp = button("PushButtSelLapp", Filtres, Localisation::Btn_SelectApp(), QString());
  place(selApp, 580, 344, 190, 22, "TR", 23);
  selApp->Pressed = [this, selApp] { PushButtSelLapp_Pressed(selApp); };
  auto* appPath = c_.EditFieldLapp = field("EditFieldLapp", Localisation::Txt_Attente());
  place(appPath, 580, 372, 190, 22, "TR", 4);
  // Overrides the editable state given by field. The user cannot type here, so TextChanged answers
  // to text set by code; the waiting text is already in place before the handler is attached and
  // does not trigger it.
  appPath->setReadOnly(true);
  appPath->setTextAlignment(DesktopTextField::TextAlignments::Right);
  appPath->TextChanged = [this, appPath] { EditFieldLapp_TextChanged(appPath); };

  // 35
  auto* repIn = c_.PushButtRepInApp =
      button("PushButtRepInApp", Messages, QStringLiteral("✎"), Localisation::BevBtn_RepInApp_HT());
  place(repIn, 752, 597, 26, 20, "RB", 13);
  repIn->Pressed = [this, repIn] { PushButtRepInApp_Pressed(repIn); };

  // 36: shown instead of the Filtres controls while the window is too small for them
  auto* notice = c_.StTextCtrlFiltInv = label("StTextCtrlFiltInv", Filtres, Localisation::StText_CtrlFiltInv());
  // The window may shrink to 500 by 300, far less than the Filtres controls need. In the right
  // column the controls held to the top end at 422 + 20 = 442, while those held to the bottom
  // begin 660 - 536 = 124 above it, so below a height of 442 + 124 = 566 they would run into each
  // other. The notice starts hidden because the first size is large enough.
  place(notice, 120, 80, 560, 200, "LTR", 24);
  notice->setMultiline(true);
  notice->setTextAlignment(DesktopLabel::TextAlignments::Center);
  notice->setVisible(false);

  // 37
  c_.StTextPourTest = label("StTextPourTest", Messages, QStringLiteral("Pour Test"));
  place(c_.StTextPourTest, 152, 596, 60, 20, "LB", 14);

  // 38 to 41: "+" and "-" under the word lists
  auto* passPlus = c_.PushButtPasserPlus =
      button("PushButtPasserPlus", Filtres, QStringLiteral("+"), Localisation::BevButtPassBloqPlus_HT());
  place(passPlus, 441, 589, 26, 20, "LB", 25);
  passPlus->Pressed = [this, passPlus] { PushButtPasserPlus_Pressed(passPlus); };
  auto* passMinus = c_.PushButtPasserMoins =
      button("PushButtPasserMoins", Filtres, QStringLiteral("-"), Localisation::BevButtPassBloqMoins_HT());
  place(passMinus, 412, 589, 26, 20, "LB", 26);
  passMinus->Pressed = [this, passMinus] { PushButtPasserMoins_Pressed(passMinus); };
  auto* blockPlus = c_.PushButtBloquerPlus =
      button("PushButtBloquerPlus", Filtres, QStringLiteral("+"), Localisation::BevButtPassBloqPlus_HT());
  place(blockPlus, 215, 589, 26, 20, "LB", 27);
  blockPlus->Pressed = [this, blockPlus] { PushButtBloquerPlus_Pressed(blockPlus); };
  auto* blockMinus = c_.PushButtBloquerMoins =
      button("PushButtBloquerMoins", Filtres, QStringLiteral("-"), Localisation::BevButtPassBloqMoins_HT());
  place(blockMinus, 186, 589, 26, 20, "LB", 28);
  blockMinus->Pressed = [this, blockMinus] { PushButtBloquerMoins_Pressed(blockMinus); };

  // 42, 43: the class dot paints over the button that takes its clicks
  auto* dotButton = c_.BevButtTouchEsp = own(new DesktopBevelButton(this, QStringLiteral("BevButtTouchEsp")));
  dotButton->setCaption(QStringLiteral(" "));
  dotButton->setTooltip(Localisation::BevBtn_Touch_HT());
  tabs->Append(dotButton, Messages);
  place(dotButton, 12, 268, 10, 10, "LT", 15);
  dotButton->setFontSize(10);
  dotButton->setHasBackgroundColor(false);
  dotButton->setButtonType(DesktopBevelButton::ButtonTypes::Push);
  dotButton->setValue(false);
  dotButton->setAllowFocus(false);
  dotButton->BevelStyle = 0;
  dotButton->HasMenu = false;
  dotButton->CaptionAlignment = 3;
  dotButton->CaptionPosition = 1;
  dotButton->Pressed = [this, dotButton] { BevButtTouchEsp_Pressed(dotButton); };
  dotButton->MouseExit = [this, dotButton] { BevButtTouchEsp_MouseExit(dotButton); };
  auto* dot = c_.CanvPtitRond = own(new DesktopCanvas(this, QStringLiteral("CanvPtitRond")));
  tabs->Append(dot, Messages);
  // Same bounds and anchors as BevButtTouchEsp, and they must stay the same: the canvas draws the
  // dot and lets clicks through to the button beneath. If just one were moved, the visible dot
  // would no longer be the place that reacts. The canvas is made after the button so that it lies
  // on top.
  place(dot, 12, 268, 10, 10, "LT", 16);
  dot->setTransparent(true);
  dot->setAllowFocus(false);
  dot->setPassesClicks(true);
  dot->Paint = [this, dot](QPainter& g) { CanvPtitRond_Paint(dot, g); };

  // 44 to 46: fetch (with the arrow of its account menu) and purge
  auto* fetch = c_.PushButtRelever =
      button("PushButtRelever", -1, Localisation::Btn_Relever(), Localisation::Btn_Relever_HT());
  place(fetch, 635, 632, 90, 20, "RB", 1);
  fetch->Pressed = [this, fetch] { PushButtRelever_Pressed(fetch); };
  // The menu takes two steps: the first handler fills base, the second receives the item chosen
  // from it. An item added in one has to be recognised in the other.
  fetch->ConstructContextualMenu = [this, fetch](DesktopMenuItem* base, int x, int y) {
    return PushButtRelever_ConstructContextualMenu(fetch, base, x, y);
  };
  fetch->ContextualMenuItemSelected = [this, fetch](DesktopMenuItem* item) {
    return PushButtRelever_ContextualMenuItemSelected(fetch, item);
  };
  // Made without the label function because it needs a third argument, the button's widget as
  // parent; the button must therefore exist first. As a child widget the arrow is hidden and
  // disabled along with the button.
  auto* arrow = c_.LabPopArwRelever = own(new DesktopLabel(this, QStringLiteral("LabPopArwRelever"), fetch->widget()));
  arrow->setText(QStringLiteral("▼"));
  arrow->setTextColor(kBlack);
  // The coordinates are still those of the window, not of the button: 716 to 724 lies inside the
  // button's 635 to 725. The anchors are the button's own, so the arrow keeps its place on it.
  place(arrow, 716, 641, 8, 12, "RB", 0);
  arrow->setFontSize(8);
  arrow->setMultiline(false);
  arrow->setSelectable(false);
  // Drawn on the button's face; a click on it is a click on the button.
  arrow->setTransparent(true);
  arrow->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* purge = c_.PushButtPurger =
      button("PushButtPurger", -1, Localisation::Btn_Purger(), Localisation::Btn_Purger_HT());
  place(purge, 538, 632, 85, 20, "RB", 2);
  // Starts disabled, so no purge can be started from this button until code enables it.
  purge->setEnabled(false);
  purge->Pressed = [this, purge] { PushButtPurger_Pressed(purge); };

  // 47
  auto* autoTimer = c_.TimerRelAuto = timer("TimerRelAuto", 300000);
  autoTimer->Action = [this, autoTimer] { TimerRelAuto_Action(autoTimer); };

  // 48, 49: status line and progress wheel
  auto* infos = c_.Infos = label("Infos", -1, Localisation::Txt_Deconnecte());
  // Left and right anchors make the status line absorb the change in width between the toggles on
  // the left, which end at 44 + 28 = 72, and the wheel, which starts at 510.
  place(infos, 76, 632, 425, 20, "LRB", 11);
  infos->setTransparent(false);
  auto* wheel = c_.ProgWheelCpte = own(new DesktopProgressWheel(this, QStringLiteral("ProgWheelCpte")));
  place(wheel, 510, 634, 16, 16, "RB", 12);
  wheel->setVisible(false);

  // 50 to 57: the workers and the timers of the runs, the class dot, the update check
  // and the quit
  auto* fetchWorker = c_.ThreadRelMess = thread("ThreadRelMess");
  fetchWorker->Run = [this, fetchWorker] { ThreadRelMess_Run(fetchWorker); };
  auto* purgeWorker = c_.ThreadSuppMess = thread("ThreadSuppMess");
  purgeWorker->Run = [this, purgeWorker] { ThreadSuppMess_Run(purgeWorker); };
  auto* endPurge = c_.TimerFinSuppMess = timer("TimerFinSuppMess", 100);
  endPurge->Action = [this, endPurge] { TimerFinSuppMess_Action(endPurge); };
  auto* endFetch = c_.TimerFinRelMess = timer("TimerFinRelMess", 100);
  endFetch->Action = [this, endFetch] { TimerFinRelMess_Action(endFetch); };
  auto* mailbox = c_.TimerThr = timer("TimerThr", 1);
  mailbox->Action = [this, mailbox] { TimerThr_Action(mailbox); };
  auto* dotTimer = c_.TimerPtitRond = timer("TimerPtitRond", 1);
  dotTimer->Action = [this, dotTimer] { TimerPtitRond_Action(dotTimer); };
  auto* updateTimer = c_.TimerVerMaJ = timer("TimerVerMaJ", 1);
  updateTimer->Action = [this, updateTimer] { TimerVerMaJ_Action(updateTimer); };
  auto* quitTimer = c_.TimerQuit = timer("TimerQuit", 10);
  quitTimer->Action = [this, quitTimer] { TimerQuit_Action(quitTimer); };

  // 58
  c_.PushButtTest = button("PushButtTest", -1, QStringLiteral("Tests"), QString());
  place(c_.PushButtTest, 429, 645, 80, 16, "RB", 15);
  c_.PushButtTest->setFontSize(10);
  c_.PushButtTest->setVisible(false);
  // Unlike the other handlers, this one captures no control pointer and reads c_.PushButtTest when
  // the button is pressed, so that member must still hold the button then.
  c_.PushButtTest->Pressed = [this] { PushButtTest_Pressed(c_.PushButtTest); };

  // 59: element 0 of the blocking label, directly on the window
  auto* block0 = c_.LabBlockUI = own(new ::LabBlockUI(this, 0));
  block0->setTextColor(QColor(255, 0, 0));
  block0->ApplyDesign();
  block0->Opening = [this, block0] { LabBlockUI_Opening(block0); };

  // 60 to 63: one-segment toggles of the secondary windows
  auto toggle = [this](const char* name, const QString& symbol, const QString& helpTag, int left, const char* locks,
                       int tabIndex) {
    auto* s = own(new DesktopSegmentedButton(this, QString::fromLatin1(name)));
    s->setTooltip(helpTag);
    place(s, left, 631, 28, 24, locks, tabIndex);
    // The toggles are left out of the Tab key's round, although each still gets a keyboard number.
    s->setTabStop(false);
    s->setEnabled(true);
    s->setVisible(true);
    // Each segment is selected or not on its own: a press flips it.
    s->setSelectionStyle(DesktopSegmentedButton::SelectionStyles::Multiple);
    s->MacButtonStyle = 0;
    // The one segment is as wide as the button, 28, and has to exist before the segments are
    // fitted.
    s->AddSegment(symbol, 28);
    s->ResizeSegmentsToFit();
    return s;
  };
  auto* details = c_.SegButtDetails =
      toggle("SegButtDetails", QStringLiteral("✓"), Localisation::BevBtn_Details_HT(), 15, "LB", 18);
  details->Pressed = [this, details](int segment) { SegButtDetails_Pressed(details, segment); };
  auto* counts = c_.SegButtCpteMess =
      toggle("SegButtCpteMess", QStringLiteral("☰"), Localisation::BevBtn_CpteMess_HT(), 44, "LB", 19);
  counts->Pressed = [this, counts](int segment) { SegButtCpteMess_Pressed(counts, segment); };
  auto* log = c_.SegButtAffLog = toggle("SegButtAffLog", QStringLiteral("§"), Localisation::Btn_AffLog_HT(), 729, "RB", 20);
  log->Pressed = [this, log](int segment) { SegButtAffLog_Pressed(log, segment); };
  auto* connection = c_.SegButtConnect =
      toggle("SegButtConnect", QStringLiteral("✆"), Localisation::BevBtn_Connect_HT(), 758, "RB", 21);
  connection->Pressed = [this, connection](int segment) { SegButtConnect_Pressed(connection, segment); };

  // 64: the update check (certificates are always verified, redirects not followed)
  auto* update = c_.URLCnctVerMaJ = new URLConnection(this);
  update->setObjectName(QStringLiteral("URLCnctVerMaJ"));
  registerMember(QStringLiteral("URLCnctVerMaJ"), update);
  // The status is passed on without being looked at, so URLCnctVerMaJ_ContentReceived has to judge
  // it before using the content.
  update->ContentReceived = [this, update](const QString& url, int status, const QByteArray& content) {
    URLCnctVerMaJ_ContentReceived(update, url, status, content);
  };
  update->Error = [this, update](int number, const QString& message) { URLCnctVerMaJ_Error(update, number, message); };

  // What the window shows with its list still empty, so that no state of the build shows
  // before the opening has reset the list: the grey dot, and no developer text.
  PtitRond = 1;
  c_.StTextPourTest->setText(QString());
}

// Looks the label up by name and index and returns null if what is found is not a DesktopLabel, or
// if nothing is. Callers have to test the result; LabBlockUI_Opening uses that null to learn that
// element 1 is not there yet.
platform::DesktopLabel* WinMain::LabBlockUI(int index) const {
  return dynamic_cast<platform::DesktopLabel*>(Control(QStringLiteral("LabBlockUI"), index));
}

// Serves as the Opening handler of both elements. When element 0 opens, element 1 is not found and
// is made; when element 1 opens in its turn, the lookup finds it and the method returns at once.
// The early return thus stops a chain of new labels, and it depends on NextElement registering the
// new one under index 1.
void WinMain::LabBlockUI_Opening(::LabBlockUI* element) {
  // Element 1 is made once, above every other control; it rests as a copy of element 0.
  if (LabBlockUI(1)) return;
  auto* element1 = own(::LabBlockUI::NextElement(this));
  element1->Opening = [this, element1] { LabBlockUI_Opening(element1); };
  // Comes last because it works on both labels, passed as element 0 and then element 1.
  Fncts::CmLabBlockUI(0, this, element, element1);
}
