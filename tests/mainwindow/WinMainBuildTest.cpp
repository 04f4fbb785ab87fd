// The main window as built: every control under its name with its place, size,
// anchors, keyboard order, page, text, help tag, visibility and enabled state; the
// window's own settings; the timers, workers and update connection; the blocking label;
// how the controls follow a resize.

#include "tests/mainwindow/MainWindowFixture.h"

#include "texts/Localisation.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <algorithm>

using namespace platform;

namespace {

// Holds a main window against fixed expectations and then puts it through resizing, page changes,
// typing and clicks. A table with one row per control, in creation order, drives the main test,
// and small helpers turn a live control into plain values that can be compared with a row. The
// resize test takes its starting rectangles from the same table, so a control's place is written
// down once. Tests that need only construction make a local WinMain, while those that depend on
// the opened window call window(), which hands back one shared instance. A control added to the
// window needs a row at the matching position here and another among the resize expectations.
QString tabDefinition() { return Localisation::Panel_Messages() + "\r" + Localisation::Panel_Filtres(); }

// Where a control sits, which decides the parent checks made on it. Messages and Filtres must keep
// the values 0 and 1, because they are compared directly with PanelIndex(); the other two values
// only select a branch of the switch.
enum Where { Window = -1, Messages = 0, Filtres = 1, OnFetchButton = 2 };

// One row of expectations. The rows are filled by position, so the order of the fields must match
// the order of the values in the table.
struct Expected {
  // Key for three lookups: the window's Control(), the accessor map, and the starting rectangles
  // of the resize test. It must therefore be spelt the same in all of them.
  const char* name;
  // Compared with the string from kindOf(), so it has to be one of the names that function
  // returns.
  const char* kind;
  Where where;
  // Left, top, width and height. The arrow label has 716, 641 although its parent button is only
  // 90 wide and starts at 635, 632, so these positions are not relative to that button.
  QRect bounds;
  // Anchored sides, written in the order L, T, R, B that locksOf() produces; "RL" would not match
  // a control anchored left and right.
  const char* locks;
  // Not unique, even on one page: StaticTextWordBlock and StTextChargLes both have 12 on Filtres.
  // Each value is checked by itself, not as part of a sequence.
  int tabIndex;
  // Given as a literal or as a function such as tabDefinition; the test gets the string through
  // value() when it compares. For controls without a text of their own it is "", as textOf()
  // returns.
  Text text;
  // Compared with Tooltip(); "" means that the control has no help tag.
  Text helpTag;
  // The control's own flag, whatever page is selected: the controls on Filtres are mostly true
  // here although the window starts on Messages.
  bool visible;
  // Also the control's own flag. PushButtPurger is the one row that starts disabled.
  bool enabled;
};

// In creation order.
const Expected kControls[] = {
    {"TabPanelMessFiltr", "DesktopTabPanel", Window, {9, 4, 782, 620}, "LTRB", 1, tabDefinition, "", true, true},
    {"StaticTextSep", "DesktopLabel", Messages, {20, 249, 760, 20}, "LTR", 2, "•", "", true, true},
    {"PushButtRepOutApp", "DesktopButton", Messages, {723, 597, 26, 20}, "RB", 8, "@", Localisation::BevBtn_RepOutApp_HT, true, true},
    {"PopupTailleTextEdField", "DesktopPopupMenu", Messages, {22, 596, 60, 20}, "LB", 9, "11", Localisation::PopupTtEdF_HT, true, true},
    {"PopupTailleTextListes", "DesktopPopupMenu", Messages, {88, 596, 60, 20}, "LB", 10, "11", Localisation::PopupTtList_HT, true, true},
    {"ListBoxMessages", "DesktopListBox", Messages, {22, 40, 756, 215}, "LTR", 0, "", "", true, true},
    {"TxtAreaSource", "DesktopTextArea", Messages, {22, 266, 756, 326}, "LTRB", 1, "", "", true, true},
    {"ListBoxMotsPasser", "DesktopListBox", Filtres, {255, 60, 212, 520}, "LTB", 18, "", "", true, true},
    {"ListBoxMotsBloquer", "DesktopListBox", Filtres, {29, 60, 212, 520}, "LTB", 13, "", "", true, true},
    {"StaticTextWordBlock", "DesktopLabel", Filtres, {32, 39, 205, 18}, "LT", 12, Localisation::StText_WordBlock, "", true, true},
    {"StaticTextWordPass", "DesktopLabel", Filtres, {258, 39, 205, 18}, "LT", 17, Localisation::StText_WordPass, "", true, true},
    {"EditFieldBloquer", "DesktopTextField", Filtres, {29, 590, 154, 22}, "LB", 0, "", "", true, true},
    {"EditFieldPasser", "DesktopTextField", Filtres, {255, 590, 154, 22}, "LB", 1, "", "", true, true},
    {"StTextChargLes", "DesktopLabel", Filtres, {580, 55, 132, 20}, "TR", 12, Localisation::StText_ChargLes, "", true, true},
    {"StTextPremLignes", "DesktopLabel", Filtres, {580, 77, 190, 20}, "TR", 14, Localisation::StText_PremLignes, "", true, true},
    {"EditFieldNbLignCharg", "DesktopTextField", Filtres, {715, 54, 55, 22}, "TR", 2, "200", "", true, true},
    {"CheckBoxVerifDest", "DesktopCheckBox", Filtres, {580, 109, 190, 20}, "TR", 11, Localisation::ChBoxVerifDest, Localisation::ChBoxVerifDest_HT, true, true},
    {"PushButtBloquerInc", "DesktopButton", Filtres, {580, 210, 190, 20}, "TR", 2, Localisation::Btn_Bloquer_Inc, Localisation::Btn_Bloquer_Inc_HT, true, true},
    {"PushButtTtPasser", "DesktopButton", Filtres, {580, 240, 190, 22}, "TR", 3, Localisation::Btn_Tt_Laiss_Pass, Localisation::Btn_Tt_Laiss_Pass_HT, true, true},
    {"PushButtTtBloquer", "DesktopButton", Filtres, {580, 270, 190, 22}, "TR", 4, Localisation::Btn_Tt_Bloquer, Localisation::Btn_Tt_Bloquer_HT, true, true},
    {"PushButtVerifListe", "DesktopButton", Filtres, {580, 180, 190, 20}, "TR", 1, Localisation::Btn_Verif_liste, Localisation::Btn_Verif_liste_HT, true, true},
    {"CheckBoxAutoRel", "DesktopCheckBox", Filtres, {580, 536, 190, 20}, "RB", 6, Localisation::ChBoxAutoRel, Localisation::ChBoxAutoRel_HT, true, true},
    {"EdFieldAutoRelDelai", "DesktopTextField", Filtres, {681, 557, 41, 22}, "RB", 3, "5", "", true, true},
    {"StTextAutoRelB", "DesktopLabel", Filtres, {725, 558, 45, 20}, "RB", 9, Localisation::StText_Mn, "", true, true},
    {"CheckBoxAutoPurg", "DesktopCheckBox", Filtres, {580, 580, 190, 20}, "RB", 10, Localisation::ChBoxAutoPurg, Localisation::ChBoxAutoPurg_HT, true, true},
    {"StTextAutoRelA", "DesktopLabel", Filtres, {580, 558, 98, 20}, "RB", 7, Localisation::StText_PeriodRelAuto, "", true, true},
    {"CheckBoxRelApPurge", "DesktopCheckBox", Filtres, {580, 422, 188, 20}, "TR", 5, Localisation::ChBoxRelApPurge, Localisation::ChBoxRelApPurge_HT, true, true},
    {"PushButtTouchFd", "DesktopButton", Messages, {694, 597, 26, 20}, "RB", 7, "→", Localisation::BevBtn_Touch_HT, true, true},
    {"PushButtTouchFg", "DesktopButton", Messages, {665, 597, 26, 20}, "RB", 6, "←", Localisation::BevBtn_Touch_HT, true, true},
    {"PushButtTouchV", "DesktopButton", Messages, {607, 597, 26, 20}, "RB", 4, "V", Localisation::BevBtn_Touch_HT, true, true},
    {"PushButtTouchB", "DesktopButton", Messages, {636, 597, 26, 20}, "RB", 5, "B", Localisation::BevBtn_Touch_HT, true, true},
    {"CheckBoxLappApPurge", "DesktopCheckBox", Filtres, {580, 320, 190, 20}, "TR", 22, Localisation::ChBoxLappApPurge, "", true, true},
    {"PushButtSelLapp", "DesktopButton", Filtres, {580, 344, 190, 22}, "TR", 23, Localisation::Btn_SelectApp, "", true, true},
    {"EditFieldLapp", "DesktopTextField", Filtres, {580, 372, 190, 22}, "TR", 4, Localisation::Txt_Attente, "", true, true},
    {"PushButtRepInApp", "DesktopButton", Messages, {752, 597, 26, 20}, "RB", 13, "✎", Localisation::BevBtn_RepInApp_HT, true, true},
    {"StTextCtrlFiltInv", "DesktopLabel", Filtres, {120, 80, 560, 200}, "LTR", 24, Localisation::StText_CtrlFiltInv, "", false, true},
    {"StTextPourTest", "DesktopLabel", Messages, {152, 596, 60, 20}, "LB", 14, "", "", true, true},
    {"PushButtPasserPlus", "DesktopButton", Filtres, {441, 589, 26, 20}, "LB", 25, "+", Localisation::BevButtPassBloqPlus_HT, true, true},
    {"PushButtPasserMoins", "DesktopButton", Filtres, {412, 589, 26, 20}, "LB", 26, "-", Localisation::BevButtPassBloqMoins_HT, true, true},
    {"PushButtBloquerPlus", "DesktopButton", Filtres, {215, 589, 26, 20}, "LB", 27, "+", Localisation::BevButtPassBloqPlus_HT, true, true},
    {"PushButtBloquerMoins", "DesktopButton", Filtres, {186, 589, 26, 20}, "LB", 28, "-", Localisation::BevButtPassBloqMoins_HT, true, true},
    {"BevButtTouchEsp", "DesktopBevelButton", Messages, {12, 268, 10, 10}, "LT", 15, " ", Localisation::BevBtn_Touch_HT, true, true},
    {"CanvPtitRond", "DesktopCanvas", Messages, {12, 268, 10, 10}, "LT", 16, "", "", true, true},
    {"PushButtRelever", "DesktopButton", Window, {635, 632, 90, 20}, "RB", 1, Localisation::Btn_Relever, Localisation::Btn_Relever_HT, true, true},
    {"LabPopArwRelever", "DesktopLabel", OnFetchButton, {716, 641, 8, 12}, "RB", 0, "▼", "", true, true},
    {"PushButtPurger", "DesktopButton", Window, {538, 632, 85, 20}, "RB", 2, Localisation::Btn_Purger, Localisation::Btn_Purger_HT, true, false},
    {"Infos", "DesktopLabel", Window, {76, 632, 425, 20}, "LRB", 11, Localisation::Txt_Deconnecte, "", true, true},
    {"ProgWheelCpte", "DesktopProgressWheel", Window, {510, 634, 16, 16}, "RB", 12, "", "", false, true},
    {"PushButtTest", "DesktopButton", Window, {429, 645, 80, 16}, "RB", 15, "Tests", "", false, true},
    {"LabBlockUI", "LabBlockUI", Window, {0, 0, 16, 16}, "LT", 16, "UI", "", false, true},
    {"SegButtDetails", "DesktopSegmentedButton", Window, {15, 631, 28, 24}, "LB", 18, "✓", Localisation::BevBtn_Details_HT, true, true},
    {"SegButtCpteMess", "DesktopSegmentedButton", Window, {44, 631, 28, 24}, "LB", 19, "☰", Localisation::BevBtn_CpteMess_HT, true, true},
    {"SegButtAffLog", "DesktopSegmentedButton", Window, {729, 631, 28, 24}, "RB", 20, "§", Localisation::Btn_AffLog_HT, true, true},
    {"SegButtConnect", "DesktopSegmentedButton", Window, {758, 631, 28, 24}, "RB", 21, "✆", Localisation::BevBtn_Connect_HT, true, true},
};

// Names the class of a control by trying one cast after another, so the first match wins and a
// derived class has to be tried before its base.
QString kindOf(DesktopControl* c) {
  // Must stay ahead of the DesktopLabel test: a LabBlockUI is also a DesktopLabel, and the later
  // cast would report it under the base name, against its row in the table.
  if (dynamic_cast<::LabBlockUI*>(c)) return "LabBlockUI";
  if (dynamic_cast<DesktopLabel*>(c)) return "DesktopLabel";
  if (dynamic_cast<DesktopButton*>(c)) return "DesktopButton";
  if (dynamic_cast<DesktopBevelButton*>(c)) return "DesktopBevelButton";
  if (dynamic_cast<DesktopSegmentedButton*>(c)) return "DesktopSegmentedButton";
  if (dynamic_cast<DesktopCheckBox*>(c)) return "DesktopCheckBox";
  if (dynamic_cast<DesktopTextField*>(c)) return "DesktopTextField";
  if (dynamic_cast<DesktopTextArea*>(c)) return "DesktopTextArea";
  if (dynamic_cast<DesktopListBox*>(c)) return "DesktopListBox";
  if (dynamic_cast<DesktopPopupMenu*>(c)) return "DesktopPopupMenu";
  if (dynamic_cast<DesktopTabPanel*>(c)) return "DesktopTabPanel";
  if (dynamic_cast<DesktopCanvas*>(c)) return "DesktopCanvas";
  if (dynamic_cast<DesktopProgressWheel*>(c)) return "DesktopProgressWheel";
  // Matches no row, so a control of a class not tried above fails the comparison instead of
  // passing unnoticed.
  return "?";
}

// Reduces the different text properties of the controls to one string that can be compared with
// the text column of the table.
QString textOf(DesktopControl* c) {
  if (auto* x = dynamic_cast<DesktopLabel*>(c)) return x->Text();
  if (auto* x = dynamic_cast<DesktopButton*>(c)) return x->Caption();
  if (auto* x = dynamic_cast<DesktopBevelButton*>(c)) return x->Caption();
  // The caption belongs to the segment, not to the button. With no segment or several there is no
  // single caption to compare, and "?" makes the check fail; the count is tested first so that
  // segment 0 is read only when it exists.
  if (auto* x = dynamic_cast<DesktopSegmentedButton*>(c)) return x->SegmentCount() == 1 ? x->SegmentAt(0)->Caption() : "?";
  if (auto* x = dynamic_cast<DesktopCheckBox*>(c)) return x->Caption();
  if (auto* x = dynamic_cast<DesktopTextField*>(c)) return x->Text();
  if (auto* x = dynamic_cast<DesktopTextArea*>(c)) return x->Text();
  // A popup is represented by its selected row, so the "11" in the table checks the initial choice
  // and not the content of the menu.
  if (auto* x = dynamic_cast<DesktopPopupMenu*>(c)) return x->SelectedRowText();
  // Joined with the same "\r" as in tabDefinition(), so that both page captions and their order
  // are checked in one comparison.
  if (auto* x = dynamic_cast<DesktopTabPanel*>(c)) return x->PanelCaption(0) + "\r" + x->PanelCaption(1);
  // A list has no text, so its slot is used to check that it starts empty: "" for no rows, "?" as
  // soon as there is one.
  if (auto* x = dynamic_cast<DesktopListBox*>(c)) return x->RowCount() == 0 ? "" : "?";
  // Reached by the canvas and the progress wheel, whose rows therefore carry an empty text.
  return "";
}

// Writes the anchors as letters in a fixed order, for example "LRB" for a control held on every
// side but the top. No anchor at all gives "".
QString locksOf(const DesktopControl* c) {
  // Starting from a QString makes each + a string concatenation; two bare literals could not be
  // added.
  return QString(c->LockLeft ? "L" : "") + (c->LockTop ? "T" : "") + (c->LockRight ? "R" : "") +
         (c->LockBottom ? "B" : "");
}

// Built from position and size, the same form as the table's rectangles, so the two can be
// compared with ==.
QRect boundsOf(const DesktopControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); }

// The accessor of each control, by name.
std::map<QString, DesktopControl*> accessors(WinMain& w) {
  // LabBlockUI is the one accessor that takes an index; element 0 is the label that exists from
  // construction on.
  return {
      {"TabPanelMessFiltr", w.TabPanelMessFiltr()}, {"StaticTextSep", w.StaticTextSep()},
      {"PushButtRepOutApp", w.PushButtRepOutApp()}, {"PopupTailleTextEdField", w.PopupTailleTextEdField()},
      {"PopupTailleTextListes", w.PopupTailleTextListes()}, {"ListBoxMessages", w.ListBoxMessages()},
      {"TxtAreaSource", w.TxtAreaSource()}, {"ListBoxMotsPasser", w.ListBoxMotsPasser()},
      {"ListBoxMotsBloquer", w.ListBoxMotsBloquer()}, {"StaticTextWordBlock", w.StaticTextWordBlock()},
      {"StaticTextWordPass", w.StaticTextWordPass()}, {"EditFieldBloquer", w.EditFieldBloquer()},
      {"EditFieldPasser", w.EditFieldPasser()}, {"StTextChargLes", w.StTextChargLes()},
      {"StTextPremLignes", w.StTextPremLignes()}, {"EditFieldNbLignCharg", w.EditFieldNbLignCharg()},
      {"CheckBoxVerifDest", w.CheckBoxVerifDest()}, {"PushButtBloquerInc", w.PushButtBloquerInc()},
      {"PushButtTtPasser", w.PushButtTtPasser()}, {"PushButtTtBloquer", w.PushButtTtBloquer()},
      {"PushButtVerifListe", w.PushButtVerifListe()}, {"CheckBoxAutoRel", w.CheckBoxAutoRel()},
      {"EdFieldAutoRelDelai", w.EdFieldAutoRelDelai()}, {"StTextAutoRelB", w.StTextAutoRelB()},
      {"CheckBoxAutoPurg", w.CheckBoxAutoPurg()}, {"StTextAutoRelA", w.StTextAutoRelA()},
      {"CheckBoxRelApPurge", w.CheckBoxRelApPurge()}, {"PushButtTouchFd", w.PushButtTouchFd()},
      {"PushButtTouchFg", w.PushButtTouchFg()}, {"PushButtTouchV", w.PushButtTouchV()},
      {"PushButtTouchB", w.PushButtTouchB()}, {"CheckBoxLappApPurge", w.CheckBoxLappApPurge()},
      {"PushButtSelLapp", w.PushButtSelLapp()}, {"EditFieldLapp", w.EditFieldLapp()},
      {"PushButtRepInApp", w.PushButtRepInApp()}, {"StTextCtrlFiltInv", w.StTextCtrlFiltInv()},
      {"StTextPourTest", w.StTextPourTest()}, {"PushButtPasserPlus", w.PushButtPasserPlus()},
      {"PushButtPasserMoins", w.PushButtPasserMoins()}, {"PushButtBloquerPlus", w.PushButtBloquerPlus()},
      {"PushButtBloquerMoins", w.PushButtBloquerMoins()}, {"BevButtTouchEsp", w.BevButtTouchEsp()},
      {"CanvPtitRond", w.CanvPtitRond()}, {"PushButtRelever", w.PushButtRelever()},
      {"LabPopArwRelever", w.LabPopArwRelever()}, {"PushButtPurger", w.PushButtPurger()},
      {"Infos", w.Infos()}, {"ProgWheelCpte", w.ProgWheelCpte()}, {"PushButtTest", w.PushButtTest()},
      {"LabBlockUI", w.LabBlockUI(0)}, {"SegButtDetails", w.SegButtDetails()},
      {"SegButtCpteMess", w.SegButtCpteMess()}, {"SegButtAffLog", w.SegButtAffLog()},
      {"SegButtConnect", w.SegButtConnect()},
  };
}

}  // namespace

// Walks the table and the window's controls side by side. Each control is reached by name, by
// creation position and by its accessor, and all three must give the same object before its
// properties mean anything.
TEST_F(MainWindowTest, EveryControlIsBuiltWithItsSettings) {
  WinMain w;  // built, not opened
  const auto byAccessor = accessors(w);
  // Stops the test if the counts differ, since ControlAt(i) below relies on the table and the
  // window having the same length.
  ASSERT_EQ(w.ControlCount(), int(std::size(kControls)));
  for (int i = 0; i < int(std::size(kControls)); ++i) {
    const Expected& d = kControls[i];
    // Adds the control's name to the messages of failures in this pass, which would otherwise show
    // only the differing values.
    SCOPED_TRACE(d.name);
    const QString name = QString::fromLatin1(d.name);
    // LabBlockUI is looked up as element 0 of an indexed set; the other controls are asked for
    // with -1.
    DesktopControl* c = w.Control(name, name == "LabBlockUI" ? 0 : -1);
    // A hard stop, because the checks that follow dereference the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(w.ControlAt(i), c) << "creation order";
    // at() throws for a name that has no accessor entry, so a row without one cannot slip through.
    EXPECT_EQ(byAccessor.at(name), c);
    EXPECT_EQ(kindOf(c), d.kind);
    EXPECT_EQ(boundsOf(c), d.bounds);
    EXPECT_EQ(locksOf(c), d.locks);
    EXPECT_EQ(c->TabIndex, d.tabIndex);
    EXPECT_EQ(textOf(c), d.text.value());
    EXPECT_EQ(c->Tooltip(), d.helpTag.value());
    EXPECT_EQ(c->Visible(), d.visible);
    EXPECT_EQ(c->Enabled(), d.enabled);
    switch (d.where) {
      // A control directly on the window has no panel, and its widget must be a direct child of
      // the content area.
      case Window:
        EXPECT_EQ(c->PanelParent(), nullptr);
        EXPECT_EQ(c->widget()->parentWidget(), w.contentWidget());
        break;
      case Messages:
      // Both pages share one check; the enum value itself is the expected page index, 0 or 1.
      case Filtres:
        EXPECT_EQ(c->PanelParent(), w.TabPanelMessFiltr());
        EXPECT_EQ(c->PanelIndex(), int(d.where));
        break;
      // The arrow's widget is a child of the fetch button's widget, not of the content area, so it
      // moves along with the button.
      case OnFetchButton:
        EXPECT_EQ(c->widget()->parentWidget(), w.PushButtRelever()->widget());
        break;
    }
  }
}

// Covers settings that belong to particular kinds of control and so have no column in the common
// table.
TEST_F(MainWindowTest, ControlOptionsAsBuilt) {
  WinMain w;
  // Fonts: the lists, their labels and fields 11, the message text 11, the panel 12, ...
  const std::pair<DesktopControl*, int> fonts[] = {
      {w.TabPanelMessFiltr(), 12}, {w.ListBoxMessages(), 11},      {w.TxtAreaSource(), 11},
      {w.ListBoxMotsPasser(), 11}, {w.ListBoxMotsBloquer(), 11},   {w.StaticTextWordBlock(), 11},
      {w.StaticTextWordPass(), 11}, {w.EditFieldBloquer(), 11},    {w.EditFieldPasser(), 11},
      {w.CheckBoxVerifDest(), 12}, {w.BevButtTouchEsp(), 10},      {w.LabPopArwRelever(), 8},
      {w.PushButtTest(), 10},      {w.EditFieldNbLignCharg(), 0}, {w.Infos(), 0}};
  for (auto [c, size] : fonts) EXPECT_EQ(c->FontSize(), size) << c->Name().toStdString();

  // The message list: 13 columns with their headings, fixed widths (wider where a heading
  // beside the sort indicator needs it), shares 1 : 2 : 2 of the rest, the four data
  // columns hidden; multiple selection; not sorted.
  DesktopListBox* list = w.ListBoxMessages();
  // Has to hold before the loops below, which read columns 0 to 12 by number.
  ASSERT_EQ(list->ColumnCount(), 13);
  QStringList headings;
  for (int c = 0; c < 13; ++c) headings << list->HeaderAt(c);
  // The localised headings are one tab-separated string, so a translation needs exactly 13 parts
  // in column order.
  EXPECT_EQ(headings.join('\t'), Localisation::Messages_Liste_TitreCol());
  // Expected widths by column: -1 marks the three columns that share the remaining width and are
  // checked further down, 0 marks a hidden column.
  const int fixed[] = {20, 30, 30, -1, -1, -1, 120, 70, 40, 0, 0, 0, 0};
  for (int c = 0; c < 13; ++c) {
    if (fixed[c] >= 0) {
      // A heading that needs 55 in a column set to 40 makes 55 the expected width. A hidden column
      // stays at 0 and is not widened for its heading.
      EXPECT_EQ(list->ColumnWidthAt(c), fixed[c] > 0 ? std::max(fixed[c], list->HeadingWidthAt(c)) : 0) << "column " << c;
    }
  }
  // Column 3 has the single share and serves as the unit for the next two. The fixed widths add up
  // to 310, so a list 756 wide leaves at most 446 for five shares, about 89 each.
  const int one = list->ColumnWidthAt(3);
  // Rules out collapsed columns, which would otherwise meet the ratio checks with widths of 0.
  EXPECT_GT(one, 50);
  // The tolerance of 2 allows for rounding to whole pixels: a share of 89.2 gives columns of 89
  // and 178.4.
  EXPECT_NEAR(list->ColumnWidthAt(4), 2 * one, 2);
  EXPECT_NEAR(list->ColumnWidthAt(5), 2 * one, 2);
  EXPECT_EQ(list->RowSelectionType(), DesktopListBox::RowSelectionTypes::Multiple);
  EXPECT_EQ(list->SortingColumn(), -1);
  EXPECT_TRUE(list->HasHeader());
  for (DesktopListBox* words : {w.ListBoxMotsPasser(), w.ListBoxMotsBloquer()}) {
    EXPECT_EQ(words->ColumnCount(), 1);
    EXPECT_FALSE(words->HasHeader());
    EXPECT_EQ(words->RowSelectionType(), DesktopListBox::RowSelectionTypes::Multiple);
    EXPECT_EQ(words->RowCount(), 0);
  }

  // The message text: read-only, black on white, the Tab key moves on.
  DesktopTextArea* source = w.TxtAreaSource();
  EXPECT_TRUE(source->ReadOnly());
  EXPECT_EQ(source->BackgroundColor(), QColor(Qt::white));
  EXPECT_EQ(source->TextColor(), QColor(Qt::black));
  EXPECT_FALSE(source->AllowTabs());
  EXPECT_FALSE(source->HasHorizontalScrollbar());

  // Popups: 9 to 19 and 9 to 16 points.
  EXPECT_EQ(w.PopupTailleTextEdField()->RowCount(), 11);
  EXPECT_EQ(w.PopupTailleTextListes()->RowCount(), 8);
  // Row i holds the size 9 + i, so row 10 is "19" here and row 7 is "16" in the other menu. The
  // last row together with the count pins down the range.
  EXPECT_EQ(w.PopupTailleTextEdField()->RowTextAt(10), "19");
  EXPECT_EQ(w.PopupTailleTextListes()->RowTextAt(7), "16");

  // Check boxes: only the recipient check is ticked.
  EXPECT_TRUE(w.CheckBoxVerifDest()->Value());
  for (DesktopCheckBox* box : {w.CheckBoxAutoRel(), w.CheckBoxAutoPurg(), w.CheckBoxRelApPurge(), w.CheckBoxLappApPurge()})
    EXPECT_FALSE(box->Value()) << box->Name().toStdString();

  // Fields: black on white; the application path read-only and right-aligned.
  for (DesktopTextField* f : {w.EditFieldBloquer(), w.EditFieldPasser(), w.EditFieldNbLignCharg(),
                              w.EdFieldAutoRelDelai(), w.EditFieldLapp()}) {
    EXPECT_EQ(f->BackgroundColor(), QColor(Qt::white)) << f->Name().toStdString();
    EXPECT_EQ(f->TextColor(), QColor(Qt::black)) << f->Name().toStdString();
    // The comparison on the right is true for the application path alone, so one line expects
    // read-only there and editable for the other fields.
    EXPECT_EQ(f->ReadOnly(), f == w.EditFieldLapp()) << f->Name().toStdString();
  }
  EXPECT_EQ(w.EditFieldLapp()->TextAlignment(), DesktopTextField::TextAlignments::Right);

  // Labels that end next to their field are right-aligned; the notice is centred.
  for (DesktopLabel* l : {w.StTextChargLes(), w.StTextPremLignes(), w.StTextAutoRelA()})
    EXPECT_EQ(l->TextAlignment(), DesktopLabel::TextAlignments::Right) << l->Name().toStdString();
  EXPECT_EQ(w.StTextCtrlFiltInv()->TextAlignment(), DesktopLabel::TextAlignments::Center);
  EXPECT_TRUE(w.StTextCtrlFiltInv()->Multiline());
  EXPECT_EQ(w.StaticTextSep()->TextColor(), QColor(0x77, 0x77, 0x77));
  EXPECT_EQ(w.LabBlockUI(0)->TextColor(), QColor(255, 0, 0));

  // The toggles: one unselected segment of 28, flipped by a press, no tab stop.
  for (DesktopSegmentedButton* s : {w.SegButtDetails(), w.SegButtCpteMess(), w.SegButtAffLog(), w.SegButtConnect()}) {
    // Checked first because the lines below read segment 0.
    ASSERT_EQ(s->SegmentCount(), 1);
    EXPECT_EQ(s->SegmentAt(0)->Width(), 28);
    EXPECT_FALSE(s->SegmentAt(0)->Selected());
    EXPECT_EQ(s->SelectionStyle(), DesktopSegmentedButton::SelectionStyles::Multiple);
    EXPECT_FALSE(s->TabStop());
  }
  // The dot's button takes no focus; the dot itself only paints.
  EXPECT_FALSE(w.BevButtTouchEsp()->AllowFocus());
  EXPECT_TRUE(w.CanvPtitRond()->Transparent());
  // The dot has the same rectangle as the button and is created after it, so it has to let clicks
  // through for the button to get any. The last test checks the effect with a hit test.
  EXPECT_TRUE(w.CanvPtitRond()->PassesClicks());
}

// Looks at what the window owns besides its controls. Everything must be idle after construction:
// nothing counts, runs or waits until the window is put to use.
TEST_F(MainWindowTest, WindowSettingsTimersThreadsAndConnection) {
  WinMain w;
  EXPECT_EQ(w.Width(), 800);
  EXPECT_EQ(w.Height(), 660);
  EXPECT_EQ(w.MinimumWidth(), 500);
  EXPECT_EQ(w.MinimumHeight(), 300);
  EXPECT_EQ(w.Title(), "Kestrelgate");
  EXPECT_FALSE(w.Visible()) << "built hidden";
  EXPECT_EQ(w.MenuBar(), &MenuBar1::instance());
  EXPECT_EQ(w.TabPanelMessFiltr()->SelectedPanelIndex(), 0);
  // The content area has the full window height of 660, so the bottom bar, which reaches down to
  // 655, fits without allowing for the menu bar.
  EXPECT_EQ(w.contentWidget()->height(), 660) << "the menu bar lies above the content area";

  const std::tuple<const char*, Timer*, int> timers[] = {
      {"TimerRelAuto", w.TimerRelAuto(), 300000}, {"TimerFinSuppMess", w.TimerFinSuppMess(), 100},
      {"TimerFinRelMess", w.TimerFinRelMess(), 100}, {"TimerThr", w.TimerThr(), 1},
      {"TimerPtitRond", w.TimerPtitRond(), 1},    {"TimerVerMaJ", w.TimerVerMaJ(), 1},
      {"TimerQuit", w.TimerQuit(), 10}};
  for (auto [name, timer, period] : timers) {
    SCOPED_TRACE(name);
    // The lookup by name and type must return the very object that the accessor returns, not an
    // equal one.
    EXPECT_EQ(w.Member<Timer>(name), timer);
    EXPECT_EQ(timer->Period(), period);
    // The period is already set while the timer is off, so a timer with a period is not
    // necessarily running.
    EXPECT_EQ(timer->RunMode(), Timer::RunModes::Off);
    EXPECT_FALSE(timer->isCounting());
  }
  for (auto [name, thread] : {std::pair{"ThreadRelMess", w.ThreadRelMess()}, std::pair{"ThreadSuppMess", w.ThreadSuppMess()}}) {
    EXPECT_EQ(w.Member<Thread>(name), thread);
    EXPECT_EQ(thread->ThreadState(), Thread::ThreadStates::NotRunning);
  }
  // Fetching and deleting must each have a thread of their own; one object behind both accessors
  // would pass the checks above.
  EXPECT_NE(w.ThreadRelMess(), w.ThreadSuppMess());
  EXPECT_EQ(w.Member<URLConnection>("URLCnctVerMaJ"), w.URLCnctVerMaJ());
  EXPECT_FALSE(w.URLCnctVerMaJ()->IsWaiting());
  // Seven timers, two threads and one connection. A further member changes this total and should
  // get its own entry above.
  EXPECT_EQ(w.MemberCount(), 10);
  EXPECT_EQ(w.Member<Timer>("ThreadRelMess"), nullptr) << "a member of another class is no timer";
}

// The order matters: existing() is asked before the first window() call, because that call creates
// the instance. The test therefore needs to start with no window left over.
TEST_F(MainWindowTest, OneInstanceBuiltOnFirstUse) {
  EXPECT_EQ(WinMain::existing(), nullptr);
  WinMain& first = window();
  EXPECT_EQ(&window(), &first);
  EXPECT_EQ(WinMain::existing(), &first);
  EXPECT_EQ(app().WindowCount(), 1);
  EXPECT_EQ(app().NomFenetrFront, "WinMain");
}

// Compares a window that was only built with the opened one, then uses element 1 as a cover over
// the window and puts it back to rest.
TEST_F(MainWindowTest, OpeningMakesTheRestingCopyOfTheBlockingLabel) {
  WinMain built;
  EXPECT_EQ(built.LabBlockUI(1), nullptr) << "no element 1 before the opening";

  WinMain& w = window();
  DesktopLabel* zero = w.LabBlockUI(0);
  DesktopLabel* one = w.LabBlockUI(1);
  ASSERT_NE(one, nullptr);
  // Only elements 0 and 1 exist; an index on either side of them gives null instead of a control.
  EXPECT_EQ(w.LabBlockUI(2), nullptr);
  EXPECT_EQ(w.LabBlockUI(-1), nullptr);
  // Both elements answer to the same Name(), so the index appears only in the widget's object
  // name.
  EXPECT_EQ(one->widget()->objectName(), "LabBlockUI1");
  for (DesktopLabel* l : {zero, one}) {
    EXPECT_EQ(l->Name(), "LabBlockUI");
    EXPECT_EQ(boundsOf(l), QRect(0, 0, 16, 16));
    EXPECT_FALSE(l->Visible());
    // Opening also replaces the text: the table expects "UI" on the label as built, while both
    // elements hold a single space afterwards.
    EXPECT_EQ(l->Text(), " ");
    EXPECT_EQ(locksOf(l), "LT");
  }
  // Element 1 lies above every other control of the window.
  EXPECT_EQ(w.contentWidget()->children().last(), one->widget());

  // Covering: shown over the whole window and anchored on all sides, it follows a resize
  // and takes the clicks meant for the controls under it.
  one->setVisible(true);
  // The full size is set before the four anchors, so that the resize starts from a label that
  // already covers the window. From 800 by 660, growth of 100 and 40 then gives exactly 900 by
  // 700.
  one->setBounds(0, 0, w.Width(), w.Height());
  // The arguments stand for left, top, right and bottom; the call further down with the first two
  // true restores "LT".
  one->setLocks(true, true, true, true);
  w.setWidth(900);
  w.setHeight(700);
  EXPECT_EQ(boundsOf(one), QRect(0, 0, 900, 700));
  // Read after the resize, because the button has moved with the corner. geometry() is in the
  // coordinates of the content area, as childAt() expects, and the centre lies clear of the arrow
  // label at the button's right end.
  const QPoint fetch = w.PushButtRelever()->widget()->geometry().center();
  EXPECT_EQ(w.contentWidget()->childAt(fetch), one->widget());
  // At rest again.
  one->setVisible(false);
  one->setBounds(0, 0, 16, 16);
  one->setLocks(true, true, false, false);
  // childAt() skips hidden widgets, so the same point leads to the button again once the label is
  // hidden.
  EXPECT_EQ(w.contentWidget()->childAt(fetch), w.PushButtRelever()->widget());
}

// Grows the window once and derives each expected rectangle from the table: a control anchored on
// one side of an axis keeps its distance to that side, one anchored on both sides stretches.
TEST_F(MainWindowTest, ControlsFollowTheWindowAsAnchored) {
  WinMain w;
  std::map<QString, QRect> before;
  for (const Expected& d : kControls) before[d.name] = d.bounds;
  // Two different amounts, so that a control following the wrong axis does not land in the right
  // place by chance.
  const int dw = 120, dh = 70;
  w.setWidth(800 + dw);
  w.setHeight(660 + dh);

  // Moves (x, y) and growth (width, height), in units of the window's growth.
  const std::tuple<const char*, int, int, int, int> follow[] = {
      {"TabPanelMessFiltr", 0, 0, 1, 1},     {"StaticTextSep", 0, 0, 1, 0},      {"ListBoxMessages", 0, 0, 1, 0},
      {"TxtAreaSource", 0, 0, 1, 1},         {"PopupTailleTextEdField", 0, 1, 0, 0}, {"PopupTailleTextListes", 0, 1, 0, 0},
      {"StTextPourTest", 0, 1, 0, 0},        {"PushButtTouchV", 1, 1, 0, 0},     {"PushButtTouchB", 1, 1, 0, 0},
      {"PushButtTouchFg", 1, 1, 0, 0},       {"PushButtTouchFd", 1, 1, 0, 0},    {"PushButtRepOutApp", 1, 1, 0, 0},
      {"PushButtRepInApp", 1, 1, 0, 0},      {"BevButtTouchEsp", 0, 0, 0, 0},    {"CanvPtitRond", 0, 0, 0, 0},
      {"ListBoxMotsPasser", 0, 0, 0, 1},     {"ListBoxMotsBloquer", 0, 0, 0, 1}, {"StaticTextWordBlock", 0, 0, 0, 0},
      {"StaticTextWordPass", 0, 0, 0, 0},    {"EditFieldBloquer", 0, 1, 0, 0},   {"EditFieldPasser", 0, 1, 0, 0},
      {"PushButtPasserPlus", 0, 1, 0, 0},    {"PushButtPasserMoins", 0, 1, 0, 0}, {"PushButtBloquerPlus", 0, 1, 0, 0},
      {"PushButtBloquerMoins", 0, 1, 0, 0},  {"StTextChargLes", 1, 0, 0, 0},     {"StTextPremLignes", 1, 0, 0, 0},
      {"EditFieldNbLignCharg", 1, 0, 0, 0},  {"CheckBoxVerifDest", 1, 0, 0, 0},  {"PushButtVerifListe", 1, 0, 0, 0},
      {"PushButtBloquerInc", 1, 0, 0, 0},    {"PushButtTtPasser", 1, 0, 0, 0},   {"PushButtTtBloquer", 1, 0, 0, 0},
      {"CheckBoxLappApPurge", 1, 0, 0, 0},   {"PushButtSelLapp", 1, 0, 0, 0},    {"EditFieldLapp", 1, 0, 0, 0},
      {"CheckBoxRelApPurge", 1, 0, 0, 0},    {"CheckBoxAutoRel", 1, 1, 0, 0},    {"StTextAutoRelA", 1, 1, 0, 0},
      {"EdFieldAutoRelDelai", 1, 1, 0, 0},   {"StTextAutoRelB", 1, 1, 0, 0},     {"CheckBoxAutoPurg", 1, 1, 0, 0},
      {"StTextCtrlFiltInv", 0, 0, 1, 0},     {"SegButtDetails", 0, 1, 0, 0},     {"SegButtCpteMess", 0, 1, 0, 0},
      {"Infos", 0, 1, 1, 0},                 {"ProgWheelCpte", 1, 1, 0, 0},      {"PushButtPurger", 1, 1, 0, 0},
      {"PushButtRelever", 1, 1, 0, 0},       {"LabPopArwRelever", 1, 1, 0, 0},   {"PushButtTest", 1, 1, 0, 0},
      {"SegButtAffLog", 1, 1, 0, 0},         {"SegButtConnect", 1, 1, 0, 0},     {"LabBlockUI", 0, 0, 0, 0},
  };
  // Catches a control that has a row in the table but no entry here, or the reverse.
  EXPECT_EQ(std::size(follow), std::size(kControls));
  for (auto [name, x, y, wide, high] : follow) {
    const QRect b = before.at(name);
    DesktopControl* c = w.Control(name, QString(name) == "LabBlockUI" ? 0 : -1);
    // For Infos, with factors 0, 1, 1, 0, the rectangle 76, 632, 425, 20 becomes 76, 702, 545, 20.
    EXPECT_EQ(boundsOf(c), QRect(b.left() + x * dw, b.top() + y * dh, b.width() + wide * dw, b.height() + high * dh))
        << name;
  }

  // At the narrowest window the status line ends before the progress wheel.
  w.setWidth(500);
  // The window is now 300 narrower than its built width of 800, so 425 becomes 125 and the line
  // ends at 201. Growing first to 920 must leave no trace in the result.
  EXPECT_EQ(w.Infos()->Width(), 125);
  // 510 less 300 gives 210, which leaves 9 pixels between the status line and the wheel.
  EXPECT_EQ(w.ProgWheelCpte()->Left(), 210);
}

// Separates two notions of visibility: whether the widget is drawn, which changes with the page,
// and the control's own Visible() flag, which a page change must leave alone.
TEST_F(MainWindowTest, TabsShowTheirOwnControls) {
  WinMain& w = window();
  DesktopTabPanel* tabs = w.TabPanelMessFiltr();
  // isHidden() asks about the widget itself, whereas isVisible() would also depend on whether its
  // parents are shown.
  auto drawn = [](DesktopControl* c) { return !c->widget()->isHidden(); };
  EXPECT_TRUE(drawn(w.ListBoxMessages()));
  EXPECT_FALSE(drawn(w.ListBoxMotsBloquer()));
  tabs->setSelectedPanelIndex(1);
  EXPECT_FALSE(drawn(w.ListBoxMessages()));
  EXPECT_TRUE(drawn(w.ListBoxMotsBloquer()));
  EXPECT_TRUE(w.ListBoxMessages()->Visible()) << "its own visibility is kept";
  EXPECT_FALSE(drawn(w.StTextCtrlFiltInv())) << "a hidden control stays hidden on its page";
  EXPECT_TRUE(drawn(w.PushButtRelever())) << "the bottom bar belongs to no page";
  tabs->setSelectedPanelIndex(0);
  EXPECT_TRUE(drawn(w.ListBoxMessages()));
  EXPECT_FALSE(drawn(w.EditFieldLapp()));
}

// Types into the fields key by key, since a mask has to judge input as it arrives.
TEST_F(MainWindowTest, FieldsTakeOnlyWhatTheirMaskAllows) {
  WinMain& w = window();
  // The fields are on the second page, which has to be selected for them to be shown while they
  // are typed into.
  w.TabPanelMessFiltr()->setSelectedPanelIndex(1);
  const std::tuple<DesktopTextField*, const char*, QString> typed[] = {
      {w.EditFieldNbLignCharg(), "12a3.4-5678", "123456"},
      {w.EdFieldAutoRelDelai(), "9x876", "987"},
      {w.EditFieldLapp(), "abc", Localisation::Txt_Attente()},
      {w.EditFieldBloquer(), "Free text 1", "Free text 1"},
  };
  // The line count drops all but digits and stops at six, so 12345678 ends as 123456; the delay
  // stops at three, so 9876 ends as 987. The path keeps its text, and the word field takes letters
  // and spaces.
  for (auto [field, keys, expected] : typed) {
    // The numeric fields start with "200" and "5", which would mix with the typed keys. The
    // read-only field is left as it is, because its initial text is the expected result.
    if (!field->ReadOnly()) field->setText(QString());
    QTest::keyClicks(field->lineEdit(), QString::fromLatin1(keys));
    EXPECT_EQ(field->Text(), expected) << field->Name().toStdString();
  }
}

// Repeats the mouse's own search for a target: childAt() must pass over the canvas in front and
// return the button with the same rectangle behind it.
TEST_F(MainWindowTest, AClickOnTheDotReachesTheButtonUnderIt) {
  WinMain& w = window();
  const QPoint centre = w.CanvPtitRond()->widget()->geometry().center();
  EXPECT_EQ(w.contentWidget()->childAt(centre), w.BevButtTouchEsp()->widget());
}
