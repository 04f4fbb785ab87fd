#pragma once
// The reply composer: a modal window filled from the reply queue of App, which sends one
// message through the outgoing server of the chosen account, with a time-out on silence,
// a Stop button, attachments (button or drop) and the account's signature. One instance,
// WinMessage::instance(), opened by the main window's reply command.

#include "common/WindowKit.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCanvas.h"
#include "platform/controls/DesktopCheckBox.h"
#include "platform/controls/DesktopListBox.h"
#include "platform/controls/DesktopPopupMenu.h"
#include "platform/controls/DesktopProgressBar.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/controls/DesktopTextField.h"
#include "platform/core/Timer.h"
#include "platform/mail/SMTPSecureSocket.h"

#include <QStringList>
#include <cstdint>

class QPainter;

class WinMessage : public WindowKit::FenetreModale, public platform::ImplicitInstance<WinMessage> {
  Q_OBJECT
public:
  WinMessage();
  ~WinMessage() override;

  // True while a send runs; the close timer's tick that finds it true closes the window.
  bool DrapEnvMail = false;
  // The account whose signature ends the body.
  int TampIndex = 0;
  // A send gave the body the line end it lacked, after the signature: a change of
  // account takes it away with the signature.
  bool FinAjouteeEnvoi = false;
  // The recipient's display name of the reply.
  QString NomDestinat;
  // One entry per message handed to the client and not yet confirmed: To TAB Cc TAB Bcc.
  QStringList TabDestEmlErr;
  QStringList TabDestNomErr;
  // The server's kernel has acknowledged the whole message, final dot included, or the
  // server broke the session once all of it had left our side: from then on it may have
  // stored it, so its silence is awaited for the standard's time and no end of the send
  // without its answer is said to have failed.
  bool FinTransmise = false;
  // How long the server's answer to a whole message is awaited, in ms: RFC 5321's ten
  // minutes (section 4.5.3.2.6). Tests shorten it.
  static inline int AttenteReponseFin = 10 * 60 * 1000;

  void Layout();
  void CreateControls();

  platform::DesktopTextArea* TxtAreaMessage() const { return c_.TxtAreaMessage; }
  platform::DesktopButton* PushButtonCancel() const { return c_.PushButtonCancel; }
  platform::DesktopButton* PushButtonSend() const { return c_.PushButtonSend; }
  platform::DesktopLabel* StaticTextDestinat() const { return c_.StaticTextDestinat; }
  platform::DesktopTextField* EditFieldDestEmail() const { return c_.EditFieldDestEmail; }
  platform::DesktopLabel* StaticTextObj() const { return c_.StaticTextObj; }
  platform::DesktopTextField* EditFieldObjet() const { return c_.EditFieldObjet; }
  platform::SMTPSecureSocket* WM_SocketSMTP() const { return c_.WM_SocketSMTP; }
  platform::DesktopProgressBar* ProgBarSend() const { return c_.ProgBarSend; }
  platform::Timer* TimerClose() const { return c_.TimerClose; }
  platform::DesktopLabel* StaticTextDestCc() const { return c_.StaticTextDestCc; }
  platform::DesktopTextField* EditFieldDestEmCc() const { return c_.EditFieldDestEmCc; }
  platform::DesktopLabel* StaticTextExped() const { return c_.StaticTextExped; }
  platform::DesktopPopupMenu* PopupMenuCompte() const { return c_.PopupMenuCompte; }
  platform::DesktopCheckBox* CheckBoxExpCc() const { return c_.CheckBoxExpCc; }
  platform::DesktopLabel* StaticTextDestBcc() const { return c_.StaticTextDestBcc; }
  platform::DesktopTextField* EditFieldDestEmBcc() const { return c_.EditFieldDestEmBcc; }
  platform::DesktopLabel* StaticTextPJ() const { return c_.StaticTextPJ; }
  platform::DesktopButton* PushButtSuppPJ() const { return c_.PushButtSuppPJ; }
  platform::DesktopButton* PushButtAddPJ() const { return c_.PushButtAddPJ; }
  platform::DesktopListBox* ListboxPJ() const { return c_.ListboxPJ; }
  platform::Timer* TimerTimeOut() const { return c_.TimerTimeOut; }
  platform::DesktopCanvas* CanvDrag() const { return c_.CanvDrag; }

  void PushButtonCancel_Pressed(platform::DesktopButton* control);
  void PushButtonSend_Pressed(platform::DesktopButton* control);
  void EditFieldDestEmail_TextChanged(platform::DesktopTextField* control);
  void EditFieldObjet_TextChanged(platform::DesktopTextField* control);
  void WM_SocketSMTP_MailSent(platform::SMTPSecureSocket* sender);
  void WM_SocketSMTP_ServerError(platform::SMTPSecureSocket* sender, std::int64_t code, const QString& text,
                                 const platform::EmailMessage& message);
  void WM_SocketSMTP_Error(platform::SMTPSecureSocket* sender, const platform::RuntimeException& error);
  void WM_SocketSMTP_MessageSent(platform::SMTPSecureSocket* sender, const platform::EmailMessage& message);
  void WM_SocketSMTP_EndOfDataTaken(platform::SMTPSecureSocket* sender, const platform::EmailMessage& message);
  void TimerClose_Action(platform::Timer* sender);
  void EditFieldDestEmCc_TextChanged(platform::DesktopTextField* control);
  void PopupMenuCompte_SelectionChanged(platform::DesktopPopupMenu* control);
  void EditFieldDestEmBcc_TextChanged(platform::DesktopTextField* control);
  void PushButtSuppPJ_Pressed(platform::DesktopButton* control);
  void PushButtAddPJ_Pressed(platform::DesktopButton* control);
  void ListboxPJ_Opening(platform::DesktopListBox* control);
  bool ListboxPJ_CellPressed(platform::DesktopListBox* control, int row, int column, int x, int y);
  void ListboxPJ_DoublePressed(platform::DesktopListBox* control);
  void TimerTimeOut_Action(platform::Timer* sender);
  void ListboxPJ_DropObject(platform::DesktopListBox* control, const std::vector<platform::FolderItem>& items);
  bool ListboxPJ_DragEnter(platform::DesktopListBox* control, const std::vector<platform::FolderItem>& items);
  void ListboxPJ_DragExit(platform::DesktopListBox* control);
  void CanvDrag_Paint(platform::DesktopCanvas* control, QPainter& g);

  void Event_Opening() override;
  bool Event_CancelClosing(bool appQuitting) override;
  void Event_Activated() override;

  // Rebuilds the attachment list from App::WmessPJ, dropping what cannot be attached (and
  // saying so when showDialog).
  void UpdtListPJ(bool showDialog);
  // Takes the last entry of the reply queue into the fields.
  void UpdtMeFenetr();

  // The MIME type of an attachment by its extension (with its dot), or empty.
  static QString RetTypeMimePJ(const QString& ext);

private:
  void FermeFentr();
  void EnabDisBtns(bool enable, bool cancelEnabled);
  void SendMessage(int nbRetFormTxtF, int finEmails);
  void AffMasqHelpTag(const QString& controlName, const QString& text);
  void EnabDisListBtns(int count);
  int FormatTxtFields();
  // The address the sending account's reply goes out from.
  QString AdresseExped() const;
  void WM_SocketVideReset(int lastIndex);
  // The send ended without the server's answer once it had the whole message: the user
  // is told that it may have it (detail: what ended the wait, when not the user).
  void DirePeutEtreRecu(const QString& detail);
  void FiltreChamp(platform::DesktopTextField* field, int maxLength, const QString& extra);
  void FiltreAdresses(platform::DesktopTextField* field);
  // What ended the connection after the server had the whole message, told with the end
  // of the send.
  QString ErreurApresFin;
  void AffCanvDrag(int left, int top, int width, int height, bool lockLeft, bool lockTop, bool lockRight,
                   bool lockBottom);

  struct Controls {
    platform::DesktopTextArea* TxtAreaMessage = nullptr;
    platform::DesktopButton* PushButtonCancel = nullptr;
    platform::DesktopButton* PushButtonSend = nullptr;
    platform::DesktopLabel* StaticTextDestinat = nullptr;
    platform::DesktopTextField* EditFieldDestEmail = nullptr;
    platform::DesktopLabel* StaticTextObj = nullptr;
    platform::DesktopTextField* EditFieldObjet = nullptr;
    platform::SMTPSecureSocket* WM_SocketSMTP = nullptr;
    platform::DesktopProgressBar* ProgBarSend = nullptr;
    platform::Timer* TimerClose = nullptr;
    platform::DesktopLabel* StaticTextDestCc = nullptr;
    platform::DesktopTextField* EditFieldDestEmCc = nullptr;
    platform::DesktopLabel* StaticTextExped = nullptr;
    platform::DesktopPopupMenu* PopupMenuCompte = nullptr;
    platform::DesktopCheckBox* CheckBoxExpCc = nullptr;
    platform::DesktopLabel* StaticTextDestBcc = nullptr;
    platform::DesktopTextField* EditFieldDestEmBcc = nullptr;
    platform::DesktopLabel* StaticTextPJ = nullptr;
    platform::DesktopButton* PushButtSuppPJ = nullptr;
    platform::DesktopButton* PushButtAddPJ = nullptr;
    platform::DesktopListBox* ListboxPJ = nullptr;
    platform::Timer* TimerTimeOut = nullptr;
    platform::DesktopCanvas* CanvDrag = nullptr;
  } c_;
};
