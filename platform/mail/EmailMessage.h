#pragma once
// The mail message model, on GMime.
//
// A fetched message (EmailMessage::Parse) keeps its text as received and exposes the
// header values and the part bodies undecoded, because the program does its own
// decoding. A message of the top lines is usually cut short; that is normal.
//
// An outgoing message is filled with setters and the recipient calls; Source() gives
// the text to send. Blind copies go to the envelope only: no Bcc header is written.

#include "platform/system/FolderItem.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// Header fields added to an outgoing message, in order.
class EmailHeaders {
public:
  // Content-Type and Content-Transfer-Encoding describe the text part (the body given
  // to setBodyPlainText); MIME-Version is always written once by the model; any other
  // field goes to the message header. Line breaks in a value become blanks, and a name
  // that is not a valid field name is dropped, so no value can add a header line.
  void AddHeader(const QString& name, const QString& value);
  int Count() const { return int(fields_.size()); }
  QString Name(int index) const { return fields_.value(index).first; }
  QString Value(int index) const { return fields_.value(index).second; }
  // The value of the first field of that name (ignoring case), or an empty text.
  QString Value(const QString& name) const;

private:
  QList<QPair<QString, QString>> fields_;
};

class EmailAttachment {
public:
  // Reads the whole file; false (and no content) when it cannot be read.
  bool LoadFromFile(const FolderItem& file);

  // The file name. Setting an RFC 2047 encoded word (as "=?UTF-8?B?...?=") names the file
  // with its decoded text. On a fetched message: the name decoded, whichever of RFC 2231
  // (any charset), RFC 2047 or raw bytes (UTF-8 when valid, else windows-1252) the sender used.
  QString Name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  // "type/subtype"; application/octet-stream when unset or not a valid type.
  QString MIMEType() const { return mimeType_; }
  void setMIMEType(const QString& type) { mimeType_ = type; }
  // "base64" (the default), "quoted-printable", "7bit" or "8bit".
  QString ContentEncoding() const { return contentEncoding_; }
  void setContentEncoding(const QString& encoding) { contentEncoding_ = encoding; }
  // The content itself (decoded). Empty on a fetched message, whose parts stay undecoded.
  QByteArray Data() const { return data_; }
  void setData(const QByteArray& data) { data_ = data; }

private:
  friend class EmailMessage;
  QString name_;
  QString mimeType_ = QStringLiteral("application/octet-stream");
  QString contentEncoding_ = QStringLiteral("base64");
  QByteArray data_;
};

// Decodes a header value by RFC 2047: the value unfolded first, then each encoded word
// with its own B or Q letter and its charset found by MailCharset (the resolver of the
// bodies too), adjacent words of one charset decoded together, blanks between adjacent
// encoded words dropped, plain text around them kept. Raw 8-bit bytes are read as UTF-8
// when valid, else as windows-1252.
QString DecodeHeaderText(const QByteArray& raw);

// A mailbox of an address field: its bare address and its display name, decoded.
struct Mailbox {
  QString address;
  QString name;
  // As a reader writes it: "name <address>", the name quoted (RFC 5322) unless it is only
  // words, so that no comma, quote or other sign in it can split or end the address; the
  // bare address when there is no name.
  QString Written() const;
};
// The mailboxes of an address field's value (as HeaderRaw gives it), in order, those of
// its groups in their place.
QList<Mailbox> Mailboxes(const QByteArray& value);

// How a body part of a fetched message declares itself: "type/subtype" (lower case),
// the charset parameter and the Content-Transfer-Encoding as written (both empty when
// absent).
struct EmailBodyInfo {
  QString ContentType;
  QString Charset;
  QString TransferEncoding;
};

class EmailMessage {
public:
  EmailMessage() = default;

  // Parses a message or the top lines of one. Never fails: the header runs to the first
  // empty line (a text without one is all header), a line in it that is no field does not
  // end it, and RawSource always holds what was given. Every line of the header that
  // starts a field is a field; the text begins after the last one (a line of blanks right
  // there stands for the empty line), or at the multipart boundary the message declares,
  // and runs on across its own empty lines.
  static EmailMessage Parse(const QByteArray& raw);

  // The text as received (fetched), or empty (outgoing).
  QByteArray RawSource() const { return raw_; }
  // Fetched: the text rebuilt from its parsed parts (LF line ends): the message fields,
  // then the MIME fields and the body. Outgoing: the message to send.
  QByteArray Source() const;

  // Fetched: the header values as they stand, unfolded and trimmed, not decoded.
  // Outgoing: the values set.
  QByteArray FromAddress() const { return from_; }
  void setFromAddress(const QString& from) { from_ = from.toUtf8(); }
  QByteArray Subject() const { return subject_; }
  // A subject given as encoded words (the composer wraps its text in one) is decoded and
  // encoded anew on output: a wrapped word may hold blanks, line breaks and more than the
  // 75 characters an encoded word is allowed.
  void setSubject(const QString& subject) { subject_ = subject.toUtf8(); }

  // Fetched: the first text/plain and text/html parts that are no attachment, in their
  // transfer encoding as received (soft breaks and codes kept), of the message's text read
  // with its own Content fields, wherever that text begins. A multipart whose boundary is
  // found only where a line that is no field continues the field above (a parameter on
  // its own line) has the parts, attachments and lines that are no field of that reading. Outgoing: the plain body,
  // taken as already in the encoding that a Content-Transfer-Encoding header added with
  // Headers() declares, or as UTF-8 text to encode when none was added.
  QByteArray BodyPlainText() const { return plain_; }
  void setBodyPlainText(const QByteArray& body) { plain_ = body; }
  QByteArray BodyHTML() const { return html_; }
  // Fetched: what the part of BodyPlainText and of BodyHTML declares (all empty when the
  // message has no such part).
  const EmailBodyInfo& PlainInfo() const { return plainInfo_; }
  const EmailBodyInfo& HTMLInfo() const { return htmlInfo_; }
  // Fetched: the charset the message names, as written: its own Content-Type's, else (a
  // multipart) its first text part's; empty when none is named.
  QString Charset() const { return charset_; }

  // Fetched: the value of the first header field of that name (letter case ignored) in
  // the header block, unfolded and trimmed, undecoded; empty when there is none.
  QByteArray HeaderRaw(QByteArrayView name) const;
  // The same value decoded (RFC 2047, DecodeHeaderText) on one line.
  QString HeaderText(QByteArrayView name) const;
  bool HasHeader(QByteArrayView name) const;
  // Fetched: the Message-ID and Date values as they stand (HeaderRaw).
  QByteArray MessageID() const { return HeaderRaw("Message-ID"); }
  QByteArray Date() const { return HeaderRaw("Date"); }
  // Fetched: the text after the header block (the body lines received), as received.
  QByteArray RawBody() const { return raw_.mid(bodyStart_); }
  // Fetched: the text after the header fields: from the first line that is no field (a
  // line between fields, or the text's first line; the rest of the header with it), else
  // from the empty line that ends them, when it came (a header-only message may come
  // without it).
  QByteArrayView AfterFields() const;
  // Fetched: the header's lines that are no field standing among its fields, each with
  // the lines that continue it, as received: they belong to neither a field nor the text,
  // and are shown and searched in front of the body text. Then, where the text begins
  // inside the header and gives no text part, its lines up to the header's end, as
  // received (a multipart whose boundary is not found too). Then the lines at the start
  // of a base64 text that cannot be lines of it (a line of blanks, a blank between signs,
  // a sign outside its alphabet, an "=" before its end, a line of signs not in whole
  // groups shorter than the next), which its decoder is not given. Empty when every line of the header is a field or text.
  QByteArray NonFieldLines() const { return nonField_; }
  // Fetched: where the header admits more than one reading of where its fields end and its
  // text begins, the other readings, each a message of its own (with none of its own);
  // empty for a header of fields and their ordinary folds ended by an empty line. Shown is
  // this message; another reading can only keep it (a pass word, the own address). A
  // reading's text holds only what it does not decode as the shown one does (a text the
  // shown one decoded the same way is not decoded again). Where a base64 text's first line
  // may be a wrapped word, the text read without it is one more reading; where a multipart
  // shows no part, its text as it came is one more, in its NonFieldLines.
  const std::vector<EmailMessage>& OtherReadings() const { return readings_; }
  // Fetched: the body lines as a server counts them (RFC 1939): those after the first
  // empty line; where none came (a header-only message, or a server that leaves the line
  // out), every line after the header fields.
  qsizetype BodyLineCount() const;
  // Fetched: the header was not received to its end (the reply was cut inside it), so a
  // field missing here may stand in the part that was dropped.
  bool HeaderCut() const { return headerCut_; }
  void setHeaderCut(bool cut) { headerCut_ = cut; }
  // Fetched: lines past the room the read keeps were left out, so the message goes on past
  // what is held whatever its line count.
  bool Cut() const { return cut_; }
  void setCut(bool cut) { cut_ = cut; }
  // Fetched: the reply held the whole message (none of it was left out, and the server
  // did not stop at the count: fewer body lines came than were asked, or more), so a body
  // that goes on past these lines is another message.
  bool WholeBody() const { return wholeBody_; }
  void setWholeBody(bool whole) { wholeBody_ = whole; }
  // Fetched: the body lines the TOP command asked for (0 when not read by TOP).
  int LinesAsked() const { return linesAsked_; }
  void setLinesAsked(int lines) { linesAsked_ = lines; }

  // In message order; an outgoing message's attachments are appended to this list.
  const QList<EmailAttachment>& Attachments() const { return attachments_; }
  QList<EmailAttachment>& Attachments() { return attachments_; }

  EmailHeaders& Headers() { return headers_; }
  const EmailHeaders& Headers() const { return headers_; }

  void AddRecipient(const QString& address) { to_.append(address.trimmed()); }
  void AddCCRecipient(const QString& address) { cc_.append(address.trimmed()); }
  void AddBCCRecipient(const QString& address) { bcc_.append(address.trimmed()); }
  // The recipients of each kind joined by ", " (on a fetched message, the addresses of
  // its To and Cc headers), "" when there are none.
  QString ToAddress() const { return to_.join(QStringLiteral(", ")); }
  QString CCAddress() const { return cc_.join(QStringLiteral(", ")); }
  QString BCCAddress() const { return bcc_.join(QStringLiteral(", ")); }
  // Every recipient, To, Cc then Bcc: the envelope of a send.
  QStringList AllRecipients() const { return to_ + cc_ + bcc_; }
  // The bare address of the sender, for the envelope.
  QString SenderAddress() const;

private:
  struct Split;  // one reading of the header
  static EmailMessage parse(const QByteArray& raw, bool withSource);
  static EmailMessage parse(const QByteArray& raw, const Split& split, bool withSource);
  QByteArray build() const;

  bool parsed_ = false;
  bool parts_ = false;     // a multipart with parts
  bool partless_ = false;  // a multipart whose boundary was not found
  QByteArray raw_;
  QByteArray source_;  // made by parse only when asked
  QByteArray from_;
  QByteArray subject_;
  QByteArray plain_;
  QByteArray html_;
  QByteArray nonField_;
  QString charset_;
  EmailBodyInfo plainInfo_, htmlInfo_;
  QList<QPair<QByteArray, QByteArray>> fields_;  // fetched header fields: name, raw value
  qsizetype fieldsEnd_ = 0;
  qsizetype bodyStart_ = 0;
  bool headerCut_ = false;
  bool cut_ = false;
  bool wholeBody_ = false;
  int linesAsked_ = 0;
  QList<EmailAttachment> attachments_;
  std::vector<EmailMessage> readings_;
  EmailHeaders headers_;
  QStringList to_, cc_, bcc_;
};

}  // namespace platform
