#pragma once
// The main window: the message list and the message text (Messages tab), the word lists
// and the options (Filtres tab), the fetch and purge buttons with the status line along
// the bottom, the timers, the two worker threads and the update-check connection.
//
// Every control is reached through the accessor of its name; the window itself through
// WinMain::instance().

#include "common/LabBlockUI.h"
#include "mainwindow/WinMainState.h"
#include "platform/controls/DesktopBevelButton.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCanvas.h"
#include "platform/controls/DesktopCheckBox.h"
#include "platform/controls/DesktopListBox.h"
#include "platform/controls/DesktopMenuItem.h"
#include "platform/controls/DesktopPopupMenu.h"
#include "platform/controls/DesktopProgressWheel.h"
#include "platform/controls/DesktopSegmentedButton.h"
#include "platform/controls/DesktopTabPanel.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/controls/DesktopTextField.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/Thread.h"
#include "platform/core/Timer.h"
#include "platform/system/URLConnection.h"

#include <memory>
#include <vector>

class QPainter;

class WinMain : public platform::DesktopWindow,
                public WinMainState,
                public platform::ImplicitInstance<WinMain> {
  Q_OBJECT
public:
  WinMain();
  ~WinMain() override;

  // Construction: the window's own settings, then the 64 controls in their order.
  void Layout();
  void CreateControls();

  // The controls, in creation order.
  platform::DesktopTabPanel* TabPanelMessFiltr() const { return c_.TabPanelMessFiltr; }
  platform::DesktopLabel* StaticTextSep() const { return c_.StaticTextSep; }
  platform::DesktopButton* PushButtRepOutApp() const { return c_.PushButtRepOutApp; }
  platform::DesktopPopupMenu* PopupTailleTextEdField() const { return c_.PopupTailleTextEdField; }
  platform::DesktopPopupMenu* PopupTailleTextListes() const { return c_.PopupTailleTextListes; }
  platform::DesktopListBox* ListBoxMessages() const { return c_.ListBoxMessages; }
  platform::DesktopTextArea* TxtAreaSource() const { return c_.TxtAreaSource; }
  platform::DesktopListBox* ListBoxMotsPasser() const { return c_.ListBoxMotsPasser; }
  platform::DesktopListBox* ListBoxMotsBloquer() const { return c_.ListBoxMotsBloquer; }
  platform::DesktopLabel* StaticTextWordBlock() const { return c_.StaticTextWordBlock; }
  platform::DesktopLabel* StaticTextWordPass() const { return c_.StaticTextWordPass; }
  platform::DesktopTextField* EditFieldBloquer() const { return c_.EditFieldBloquer; }
  platform::DesktopTextField* EditFieldPasser() const { return c_.EditFieldPasser; }
  platform::DesktopLabel* StTextChargLes() const { return c_.StTextChargLes; }
  platform::DesktopLabel* StTextPremLignes() const { return c_.StTextPremLignes; }
  platform::DesktopTextField* EditFieldNbLignCharg() const { return c_.EditFieldNbLignCharg; }
  platform::DesktopCheckBox* CheckBoxVerifDest() const { return c_.CheckBoxVerifDest; }
  platform::DesktopButton* PushButtBloquerInc() const { return c_.PushButtBloquerInc; }
  platform::DesktopButton* PushButtTtPasser() const { return c_.PushButtTtPasser; }
  platform::DesktopButton* PushButtTtBloquer() const { return c_.PushButtTtBloquer; }
  platform::DesktopButton* PushButtVerifListe() const { return c_.PushButtVerifListe; }
  platform::DesktopCheckBox* CheckBoxAutoRel() const { return c_.CheckBoxAutoRel; }
  platform::DesktopTextField* EdFieldAutoRelDelai() const { return c_.EdFieldAutoRelDelai; }
  platform::DesktopLabel* StTextAutoRelB() const { return c_.StTextAutoRelB; }
  platform::DesktopCheckBox* CheckBoxAutoPurg() const { return c_.CheckBoxAutoPurg; }
  platform::DesktopLabel* StTextAutoRelA() const { return c_.StTextAutoRelA; }
  platform::DesktopCheckBox* CheckBoxRelApPurge() const { return c_.CheckBoxRelApPurge; }
  platform::DesktopButton* PushButtTouchFd() const { return c_.PushButtTouchFd; }
  platform::DesktopButton* PushButtTouchFg() const { return c_.PushButtTouchFg; }
  platform::DesktopButton* PushButtTouchV() const { return c_.PushButtTouchV; }
  platform::DesktopButton* PushButtTouchB() const { return c_.PushButtTouchB; }
  platform::DesktopCheckBox* CheckBoxLappApPurge() const { return c_.CheckBoxLappApPurge; }
  platform::DesktopButton* PushButtSelLapp() const { return c_.PushButtSelLapp; }
  platform::DesktopTextField* EditFieldLapp() const { return c_.EditFieldLapp; }
  platform::DesktopButton* PushButtRepInApp() const { return c_.PushButtRepInApp; }
  platform::DesktopLabel* StTextCtrlFiltInv() const { return c_.StTextCtrlFiltInv; }
  platform::DesktopLabel* StTextPourTest() const { return c_.StTextPourTest; }
  platform::DesktopButton* PushButtPasserPlus() const { return c_.PushButtPasserPlus; }
  platform::DesktopButton* PushButtPasserMoins() const { return c_.PushButtPasserMoins; }
  platform::DesktopButton* PushButtBloquerPlus() const { return c_.PushButtBloquerPlus; }
  platform::DesktopButton* PushButtBloquerMoins() const { return c_.PushButtBloquerMoins; }
  platform::DesktopBevelButton* BevButtTouchEsp() const { return c_.BevButtTouchEsp; }
  platform::DesktopCanvas* CanvPtitRond() const { return c_.CanvPtitRond; }
  platform::DesktopButton* PushButtRelever() const { return c_.PushButtRelever; }
  platform::DesktopLabel* LabPopArwRelever() const { return c_.LabPopArwRelever; }
  platform::DesktopButton* PushButtPurger() const { return c_.PushButtPurger; }
  platform::Timer* TimerRelAuto() const { return c_.TimerRelAuto; }
  platform::DesktopLabel* Infos() const { return c_.Infos; }
  platform::DesktopProgressWheel* ProgWheelCpte() const { return c_.ProgWheelCpte; }
  platform::Thread* ThreadRelMess() const { return c_.ThreadRelMess; }
  platform::Thread* ThreadSuppMess() const { return c_.ThreadSuppMess; }
  platform::Timer* TimerFinSuppMess() const { return c_.TimerFinSuppMess; }
  platform::Timer* TimerFinRelMess() const { return c_.TimerFinRelMess; }
  platform::Timer* TimerThr() const { return c_.TimerThr; }
  platform::Timer* TimerPtitRond() const { return c_.TimerPtitRond; }
  platform::Timer* TimerVerMaJ() const { return c_.TimerVerMaJ; }
  platform::Timer* TimerQuit() const { return c_.TimerQuit; }
  platform::DesktopButton* PushButtTest() const { return c_.PushButtTest; }
  // An element of the blocking label set: 0 from construction, 1 from the opening on;
  // none for any other index.
  platform::DesktopLabel* LabBlockUI(int index) const;
  platform::DesktopSegmentedButton* SegButtDetails() const { return c_.SegButtDetails; }
  platform::DesktopSegmentedButton* SegButtCpteMess() const { return c_.SegButtCpteMess; }
  platform::DesktopSegmentedButton* SegButtAffLog() const { return c_.SegButtAffLog; }
  platform::DesktopSegmentedButton* SegButtConnect() const { return c_.SegButtConnect; }
  platform::URLConnection* URLCnctVerMaJ() const { return c_.URLCnctVerMaJ; }

  // Control event handlers.
  bool StaticTextSep_MouseDown(platform::DesktopLabel* control, int x, int y);
  void StaticTextSep_MouseDrag(platform::DesktopLabel* control, int x, int y);
  void StaticTextSep_MouseEnter(platform::DesktopLabel* control);
  void StaticTextSep_MouseExit(platform::DesktopLabel* control);
  void StaticTextSep_MouseUp(platform::DesktopLabel* control, int x, int y);
  void PushButtRepOutApp_Pressed(platform::DesktopButton* control);
  void PopupTailleTextEdField_SelectionChanged(platform::DesktopPopupMenu* control);
  void PopupTailleTextListes_SelectionChanged(platform::DesktopPopupMenu* control);
  void ListBoxMessages_Opening(platform::DesktopListBox* control);
  bool ListBoxMessages_RowComparison(platform::DesktopListBox* control, int row1, int row2, int column, int& result);
  void ListBoxMessages_DoublePressed(platform::DesktopListBox* control);
  bool ListBoxMessages_KeyDown(platform::DesktopListBox* control, const QString& key);
  bool ListBoxMessages_CellPressed(platform::DesktopListBox* control, int row, int column, int x, int y);
  QPixmap ListBoxMessages_RowPicture(platform::DesktopListBox* control, int row);
  bool TxtAreaSource_ConstructContextualMenu(platform::DesktopTextArea* control, platform::DesktopMenuItem* base, int x,
                                             int y);
  bool TxtAreaSource_ContextualMenuItemSelected(platform::DesktopTextArea* control,
                                                platform::DesktopMenuItem* selectedItem);
  bool TxtAreaSource_MouseDown(platform::DesktopTextArea* control, int x, int y);
  bool ListBoxMotsPasser_CellPressed(platform::DesktopListBox* control, int row, int column, int x, int y);
  bool ListBoxMotsPasser_KeyDown(platform::DesktopListBox* control, const QString& key);
  bool ListBoxMotsBloquer_CellPressed(platform::DesktopListBox* control, int row, int column, int x, int y);
  bool ListBoxMotsBloquer_KeyDown(platform::DesktopListBox* control, const QString& key);
  void EditFieldBloquer_FocusReceived(platform::DesktopTextField* control);
  void EditFieldPasser_FocusReceived(platform::DesktopTextField* control);
  void CheckBoxVerifDest_ValueChanged(platform::DesktopCheckBox* control);
  void PushButtBloquerInc_Pressed(platform::DesktopButton* control);
  void PushButtTtPasser_Pressed(platform::DesktopButton* control);
  void PushButtTtBloquer_Pressed(platform::DesktopButton* control);
  void PushButtVerifListe_Pressed(platform::DesktopButton* control);
  void CheckBoxAutoRel_ValueChanged(platform::DesktopCheckBox* control);
  void EdFieldAutoRelDelai_TextChanged(platform::DesktopTextField* control);
  void PushButtTouchFd_Pressed(platform::DesktopButton* control);
  void PushButtTouchFg_Pressed(platform::DesktopButton* control);
  void PushButtTouchV_Pressed(platform::DesktopButton* control);
  void PushButtTouchB_Pressed(platform::DesktopButton* control);
  void PushButtSelLapp_Pressed(platform::DesktopButton* control);
  void EditFieldLapp_TextChanged(platform::DesktopTextField* control);
  void PushButtRepInApp_Pressed(platform::DesktopButton* control);
  void PushButtPasserPlus_Pressed(platform::DesktopButton* control);
  void PushButtPasserMoins_Pressed(platform::DesktopButton* control);
  void PushButtBloquerPlus_Pressed(platform::DesktopButton* control);
  void PushButtBloquerMoins_Pressed(platform::DesktopButton* control);
  void BevButtTouchEsp_Pressed(platform::DesktopBevelButton* control);
  void BevButtTouchEsp_MouseExit(platform::DesktopBevelButton* control);
  void CanvPtitRond_Paint(platform::DesktopCanvas* control, QPainter& g);
  void PushButtRelever_Pressed(platform::DesktopButton* control);
  bool PushButtRelever_ConstructContextualMenu(platform::DesktopButton* control, platform::DesktopMenuItem* base, int x,
                                               int y);
  bool PushButtRelever_ContextualMenuItemSelected(platform::DesktopButton* control,
                                                  platform::DesktopMenuItem* selectedItem);
  void PushButtPurger_Pressed(platform::DesktopButton* control);
  void TimerRelAuto_Action(platform::Timer* sender);
  void ThreadRelMess_Run(platform::Thread* sender);
  void ThreadSuppMess_Run(platform::Thread* sender);
  void TimerFinSuppMess_Action(platform::Timer* sender);
  void TimerFinRelMess_Action(platform::Timer* sender);
  void TimerThr_Action(platform::Timer* sender);
  void TimerPtitRond_Action(platform::Timer* sender);
  void TimerVerMaJ_Action(platform::Timer* sender);
  void TimerQuit_Action(platform::Timer* sender);
  void PushButtTest_Pressed(platform::DesktopButton* control);
  void LabBlockUI_Opening(::LabBlockUI* element);
  void SegButtDetails_Pressed(platform::DesktopSegmentedButton* control, int segmentIndex);
  void SegButtCpteMess_Pressed(platform::DesktopSegmentedButton* control, int segmentIndex);
  void SegButtAffLog_Pressed(platform::DesktopSegmentedButton* control, int segmentIndex);
  void SegButtConnect_Pressed(platform::DesktopSegmentedButton* control, int segmentIndex);
  void URLCnctVerMaJ_ContentReceived(platform::URLConnection* sender, const QString& url, int httpStatus,
                                     const QByteArray& content);
  void URLCnctVerMaJ_Error(platform::URLConnection* sender, int errorNumber, const QString& message);

  // The items of the window's menu bar, found by name on each call.
  platform::DesktopMenuItem* AideMenu() const;
  platform::DesktopApplicationMenuItem* AppleVMaJ() const;
  platform::DesktopApplicationMenuItem* UntitledSeparator() const;
  platform::DesktopApplicationMenuItem* AppleAPropos() const;
  platform::DesktopMenuItem* UntitledSeparator4() const;
  platform::DesktopMenuItem* AideAide() const;
  platform::DesktopMenuItem* WinMenu() const;
  platform::DesktopMenuItem* WinLogMenu() const;
  platform::DesktopMenuItem* WinProgMenu() const;
  platform::DesktopMenuItem* UntitledSeparator5() const;
  platform::DesktopMenuItem* WinFermer() const;
  platform::DesktopMenuItem* WinTteFenPplan() const;
  platform::DesktopMenuItem* EditMenu() const;
  platform::DesktopPreferencesMenuItem* ApplePrefs() const;
  platform::DesktopMenuItem* UntitledSeparator1() const;
  platform::DesktopMenuItem* EditSelectAll() const;
  platform::DesktopMenuItem* EditClear() const;
  platform::DesktopMenuItem* EditPaste() const;
  platform::DesktopMenuItem* EditCopy() const;
  platform::DesktopMenuItem* EditCut() const;
  platform::DesktopMenuItem* UntitledSeparator3() const;
  platform::DesktopMenuItem* EditUndo() const;
  platform::DesktopMenuItem* FichMenu() const;
  platform::DesktopQuitMenuItem* FichierQuitter() const;
  platform::DesktopMenuItem* UntitledSeparator2() const;
  platform::DesktopMenuItem* FichierStop() const;
  platform::DesktopMenuItem* Fich_Purger() const;
  platform::DesktopMenuItem* Fich_Relever() const;

  void Event_Opening() override;
  bool Event_CancelClosing(bool appQuitting) override;

  // The class dot: repaints CanvPtitRond from PtitRond now and once more shortly after.
  void RefreshPtitRond();

  // ---- Message table and classification (messages/).
  void CreerTabEmail(const platform::EmailMessage& msg, bool base64);
  void ResetListe(bool clearMem);
  int isSpam(int row, bool display, bool source, bool raw);
  // The text below the summary fields that a message's class in effect was found in: the
  // body the view shows, or the source (raw or not) when the fetch classed it on that
  // form (EmailFormeClasse).
  QString TexteClasse(int index) const;
  void CompterMessages(bool withClasses);
  void ClicMessage(int row, bool source, bool raw);
  void RevertMessages(int rows, const QString& command);
  void VerifierMessages();
  bool SiLignesSel(int row, bool exactlyOne);
  void DicosCharger();
  void DicosSauver();
  void CreerTabDecHor();
  QDateTime Date_fd(const QString& text);
  QString Date_ft(const QDateTime& d, bool longForm, bool withTime);

  // ---- Mail session engine (session/).
  void BevBtnRelAct(int accountCode, bool automatic);
  void BevBtnPurgAct(bool automatic);
  void TraitArretUrg();
  void ChgTimerRelAuto();
  QString RetDateRelev();
  void L_ThreadRelMess();
  void L_ThreadSuppMess();
  void RelMessTsCptes();
  void ReleverMessages();
  void ConnectServeur(bool connect);
  void SuppMessTsCptes();
  void SupprimerMessages(int first);
  QString FaireHist(int index, int row);
  // The mailbox: from a worker, queues the request for TimerThr and waits until it has
  // been carried out; on the main thread, carries it out at once.
  void PostThr(int number, const QString& text, const QString& textB = QString());
  // The worker of the current run: the purge thread during a purge, else the fetch thread.
  platform::Thread* Worker() const;
  // Lets a worker that waits for the main thread or the server go on (clearing
  // App::DrapAttThread when it did, or always with forceClear).
  void ResumeWorker(platform::Thread* worker, bool forceClear);
  // Worker side: waits for the server's next event, at most until its silence reaches the
  // time-out. Answers true once the server has been silent for 300 ticks.
  bool AttendreServeur();
  // Worker side, after a command: waits until its answer has been handled, the connection
  // is gone or a stop is asked; a server silent for 300 ticks is reported as the time-out.
  // Then settles settleMs and polls every 10 ms as long as the answer is still awaited.
  void AttendreReponse(int settleMs);

  // ---- Main window behaviour (mainwindow/).
  void InitBevButtRel(bool idle);
  void JouerSon(const QString& name, bool wait);
  // Forgets the sound folder JouerSon chose (program start).
  static void InitSoundFolder();
  void FinWMopen();
  // With an empty controlName shows or hides every help tag of the window as the user
  // chose; otherwise replaces that control's help tag by tip.
  void AffMasqHelpTag(const QString& controlName, const QString& tip);
  bool Event_KeyDown(const QString& key) override;
  void Event_Activated() override;
  void Event_Moved() override;
  void Event_Resized() override;
  void Event_Minimized() override;
  // Shows or hides every control of the Filtres tab, the too-small notice the other way.
  void AffMasqFiltCtrl(bool show);
  // Puts the splitter at newTop (kept between 100 and the window's height - 160); the
  // message list and the message text share the height.
  void SeparFenetres(int newTop);
  // Opens the web or e-mail address around the character before position in text; one
  // beep when there is none.
  void SuivreLien(const QString& text, int position);
  // Replies to the selected message: through the program's message window (inside) or
  // the user's mail application.
  void RepEnvEmail(bool inside);
  // The update-check request (the daily check and the menu item).
  void SendUpdateCheck();
  // The process is ending: a quit went ahead, or start-up was abandoned.
  bool ProcessEnding() const;
  // A quit asked by SIGTERM or the end of the session waits for the running fetch or
  // purge to stop; the program's return to idle calls this to let it go on.
  void ResumePendingQuit();
  // A new run: no quit under way (the opening calls it).
  void ResetQuitState();
  // Windows built elsewhere, reached through one small function each (each guarded so
  // that nothing blocks while its window is missing).
  void ShowAboutWindowModal();
  void ShowPrefsWindowModal();
  void AskLaunchPassword();
  void ShowLogWindow();
  void CloseLogWindow();
  void PrepareDetailsWindow();
  void ShowDetailsWindow();

private:
  // ---- Main window behaviour helpers (mainwindow/).
  // A word list with its field and its count (NbPasser or NbBloquer).
  struct WordList {
    platform::DesktopListBox* list;
    platform::DesktopTextField* field;
    int& count;
  };
  WordList PassList();
  WordList BlockList();
  // Keeps each shown column of the message list wide enough for its heading, in the
  // list's font, whichever column the list is sorted by.
  void KeepHeadingsWhole();
  void WordPlus(const WordList& l);
  void WordMinus(const WordList& l);
  void AddWord(const WordList& l);
  void SortWords(const WordList& l);
  void RemoveSelectedWords(const WordList& l);
  void RemoveContainingWords(const WordList& l);
  // An arrow key in a word list; true when the key is taken (the list does not move it).
  bool WordListKey(const WordList& l, const QString& key);
  void DeselectWords(const WordList& l);
  // A touch button's command on the selected rows, or every row with Shift.
  void TouchSelection(const QString& command);

  template <class T>
  T* menuItem(const char* name) const;
  template <class T>
  T* own(T* control);

  // Direct references to the controls; the window's registry holds them by name too.
  struct Controls {
    platform::DesktopTabPanel* TabPanelMessFiltr = nullptr;
    platform::DesktopLabel* StaticTextSep = nullptr;
    platform::DesktopButton* PushButtRepOutApp = nullptr;
    platform::DesktopPopupMenu* PopupTailleTextEdField = nullptr;
    platform::DesktopPopupMenu* PopupTailleTextListes = nullptr;
    platform::DesktopListBox* ListBoxMessages = nullptr;
    platform::DesktopTextArea* TxtAreaSource = nullptr;
    platform::DesktopListBox* ListBoxMotsPasser = nullptr;
    platform::DesktopListBox* ListBoxMotsBloquer = nullptr;
    platform::DesktopLabel* StaticTextWordBlock = nullptr;
    platform::DesktopLabel* StaticTextWordPass = nullptr;
    platform::DesktopTextField* EditFieldBloquer = nullptr;
    platform::DesktopTextField* EditFieldPasser = nullptr;
    platform::DesktopLabel* StTextChargLes = nullptr;
    platform::DesktopLabel* StTextPremLignes = nullptr;
    platform::DesktopTextField* EditFieldNbLignCharg = nullptr;
    platform::DesktopCheckBox* CheckBoxVerifDest = nullptr;
    platform::DesktopButton* PushButtBloquerInc = nullptr;
    platform::DesktopButton* PushButtTtPasser = nullptr;
    platform::DesktopButton* PushButtTtBloquer = nullptr;
    platform::DesktopButton* PushButtVerifListe = nullptr;
    platform::DesktopCheckBox* CheckBoxAutoRel = nullptr;
    platform::DesktopTextField* EdFieldAutoRelDelai = nullptr;
    platform::DesktopLabel* StTextAutoRelB = nullptr;
    platform::DesktopCheckBox* CheckBoxAutoPurg = nullptr;
    platform::DesktopLabel* StTextAutoRelA = nullptr;
    platform::DesktopCheckBox* CheckBoxRelApPurge = nullptr;
    platform::DesktopButton* PushButtTouchFd = nullptr;
    platform::DesktopButton* PushButtTouchFg = nullptr;
    platform::DesktopButton* PushButtTouchV = nullptr;
    platform::DesktopButton* PushButtTouchB = nullptr;
    platform::DesktopCheckBox* CheckBoxLappApPurge = nullptr;
    platform::DesktopButton* PushButtSelLapp = nullptr;
    platform::DesktopTextField* EditFieldLapp = nullptr;
    platform::DesktopButton* PushButtRepInApp = nullptr;
    platform::DesktopLabel* StTextCtrlFiltInv = nullptr;
    platform::DesktopLabel* StTextPourTest = nullptr;
    platform::DesktopButton* PushButtPasserPlus = nullptr;
    platform::DesktopButton* PushButtPasserMoins = nullptr;
    platform::DesktopButton* PushButtBloquerPlus = nullptr;
    platform::DesktopButton* PushButtBloquerMoins = nullptr;
    platform::DesktopBevelButton* BevButtTouchEsp = nullptr;
    platform::DesktopCanvas* CanvPtitRond = nullptr;
    platform::DesktopButton* PushButtRelever = nullptr;
    platform::DesktopLabel* LabPopArwRelever = nullptr;
    platform::DesktopButton* PushButtPurger = nullptr;
    platform::Timer* TimerRelAuto = nullptr;
    platform::DesktopLabel* Infos = nullptr;
    platform::DesktopProgressWheel* ProgWheelCpte = nullptr;
    platform::Thread* ThreadRelMess = nullptr;
    platform::Thread* ThreadSuppMess = nullptr;
    platform::Timer* TimerFinSuppMess = nullptr;
    platform::Timer* TimerFinRelMess = nullptr;
    platform::Timer* TimerThr = nullptr;
    platform::Timer* TimerPtitRond = nullptr;
    platform::Timer* TimerVerMaJ = nullptr;
    platform::Timer* TimerQuit = nullptr;
    platform::DesktopButton* PushButtTest = nullptr;
    ::LabBlockUI* LabBlockUI = nullptr;
    platform::DesktopSegmentedButton* SegButtDetails = nullptr;
    platform::DesktopSegmentedButton* SegButtCpteMess = nullptr;
    platform::DesktopSegmentedButton* SegButtAffLog = nullptr;
    platform::DesktopSegmentedButton* SegButtConnect = nullptr;
    platform::URLConnection* URLCnctVerMaJ = nullptr;
  } c_;

  std::vector<std::unique_ptr<platform::DesktopControl>> owned_;
  std::vector<std::unique_ptr<platform::Thread>> threads_;
  // The texts of the messages shown lately (isSpam, messages/); made at the first.
  struct ShownTexts;
  std::shared_ptr<ShownTexts> shownTexts_;
};
