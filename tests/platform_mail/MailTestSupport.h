/*
 * Test recorders that fill a socket's callback members with lambdas appending to their own lists.
 * Payloads such as messages and error texts are stored before the short text goes into the list of
 * events, so a test that sees the event finds its data in place. A recorder must be built before
 * the socket connects, and must stay at the same address while callbacks can still come, because
 * the lambdas hold its pointer. The print helpers are global since GoogleTest looks them up in the
 * namespace of the Qt types.
 */
#pragma once
// Records the events of the mail sockets as short texts, for the tests to wait on and
// compare.

#include "platform/mail/POP3SecureSocket.h"
#include "platform/mail/SMTPSecureSocket.h"
#include "platform/core/Thread.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable values in the test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace kgtest {

// Text with LF line ends turned into CR LF.
inline QByteArray crlf(QByteArray text) { return text.replace("\r\n", "\n").replace("\n", "\r\n"); }

struct Pop3Events {
  QStringList seen;       // "established", "login", "count 3", "top 1", "deleted 2", "error 204", "committed", "disconnected"
  QStringList errorTexts;
  QList<platform::EmailMessage> messages;
  QHash<std::int64_t, QByteArray> uids;  // the last UIDL listing
  // Set once any noted callback runs while Thread::Current() is non-null, and not cleared again
  // here.
  bool deliveredInsideFiber = false;

  explicit Pop3Events(platform::POP3SecureSocket& s) {
    // Each callback below keeps its own copy of this lambda, so it outlives the constructor; only
    // the recorder behind the captured pointer has to remain.
    auto note = [this](const QString& what) {
      if (platform::Thread::Current()) deliveredInsideFiber = true;
      seen << what;
    };
    s.ConnectionEstablished = [note] { note(QStringLiteral("established")); };
    s.LoginSuccessful = [note] { note(QStringLiteral("login")); };
    s.MessageCount = [note](std::int64_t n) { note(QStringLiteral("count %1").arg(n)); };
    s.UniqueIdsListed = [this, note](bool offered, const QHash<std::int64_t, QByteArray>& ids) {
      uids = ids;
      note(offered ? QStringLiteral("uids %1").arg(ids.size()) : QStringLiteral("uids refused"));
    };
    s.TopLinesRetrieved = [this, note](std::int64_t n, const platform::EmailMessage& m) {
      messages << m;
      note(QStringLiteral("top %1").arg(n));
    };
    s.MessageDeleted = [note](std::int64_t n) { note(QStringLiteral("deleted %1").arg(n)); };
    s.ServerError = [this, note](std::int64_t code, const QString& text, std::int64_t n) {
      errorTexts << text;
      // A message number of 0 is left out: code 204 gives "error 204" with 0 and "error 204 3"
      // with 3.
      note(n ? QStringLiteral("error %1 %2").arg(code).arg(n) : QStringLiteral("error %1").arg(code));
    };
    s.QuitConfirmed = [note] { note(QStringLiteral("committed")); };
    s.Disconnected = [note] { note(QStringLiteral("disconnected")); };
  }
  // Compares whole entries, so "top 1" does not match "top 10". The full history is searched, so
  // an event from an earlier step still satisfies a later wait.
  bool has(const QString& what) const { return seen.contains(what); }
  bool hasPrefix(const QString& prefix) const {
    for (const QString& s : seen) {
      if (s.startsWith(prefix)) return true;
    }
    return false;
  }
};

struct SmtpEvents {
  QStringList seen;  // "sent", "error 550", "exception 105", "mailsent"
  // Server error texts and exception messages share this list, in the order they came.
  QStringList texts;
  QList<platform::EmailMessage> sent;
  QList<platform::EmailMessage> refused;

  explicit SmtpEvents(platform::SMTPSecureSocket& s) {
    s.MessageSent = [this](const platform::EmailMessage& m) {
      sent << m;
      seen << QStringLiteral("sent");
    };
    s.ServerError = [this](std::int64_t code, const QString& text, const platform::EmailMessage& m) {
      refused << m;
      texts << text;
      seen << QStringLiteral("error %1").arg(code);
    };
    // The "exception" prefix keeps these apart from the server's "error" replies; no message comes
    // with them, so the list of refused ones does not grow.
    s.Error = [this](const platform::RuntimeException& e) {
      texts << e.Message;
      seen << QStringLiteral("exception %1").arg(e.ErrorNumber);
    };
    s.MailSent = [this] { seen << QStringLiteral("mailsent"); };
  }
};

}  // namespace kgtest
