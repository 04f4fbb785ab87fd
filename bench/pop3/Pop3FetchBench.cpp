// Fetches the top 20 lines of 1,000 messages from a loopback dovecot with our POP3 client,
// keeping every parsed message, then the same with Python's poplib. Prints the best of
// seven runs of each, and the memory the 1,000 parsed messages take. Fails (exit 1) when
// our client is more than 1.5 times slower than poplib or the messages take 100 MB.

#include "platform/mail/EmailMessage.h"
#include "platform/mail/POP3SecureSocket.h"
#include "tests/servers/DovecotServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Both the size of the mailbox and the count each client must reach for a round to be accepted.
constexpr int kMessages = 1000;
constexpr int kLines = 20;
// Rounds of each client, taken in turns; the best of each counts (the machine may be busy).
constexpr int kRounds = 7;

// A varied mailbox: plain, quoted-printable, HTML with a picture, long bodies.
QByteArray makeMessage(int i) {
  QByteArray m;
  m += "Return-Path: <sender" + QByteArray::number(i) + "@example.org>\r\n";
  m += "Received: from mx" + QByteArray::number(i % 7) + ".example.org by mail.example.net; Mon, 1 Jan 2024 10:00:00 +0000\r\n";
  m += "From: =?UTF-8?Q?Exp=C3=A9diteur_" + QByteArray::number(i) + "?= <sender" + QByteArray::number(i) + "@example.org>\r\n";
  m += "To: user@example.net\r\n";
  m += "Subject: =?UTF-8?B?TWVzc2FnZSBudW3DqXJv?= " + QByteArray::number(i) + "\r\n";
  // The minutes run from 10 to 59, so they have two digits for any i.
  m += "Date: Mon, 1 Jan 2024 10:" + QByteArray::number(10 + i % 50) + ":00 +0100\r\n";
  m += "Message-ID: <" + QByteArray::number(i) + "@example.org>\r\nMIME-Version: 1.0\r\n";
  // Of the numbers 0 to 999, 334 divide by 3 and give the plain message; the other 666 give the
  // multipart one.
  if (i % 3 == 0) {
    m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    for (int l = 0; l < 60; ++l) m += "Ligne " + QByteArray::number(l) + " du message, caf=C3=A9 cr=C3=A8me et d'autres mots=\r\nencore.\r\n";
  } else {
    m += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n";
    m += "--b" + QByteArray::number(i) + "\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n";
    m += "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nBonjour,\r\nun court texte.\r\n";
    m += "--a\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>Bonjour</p>";
    for (int l = 0; l < 40; ++l) m += "<p>Paragraphe " + QByteArray::number(l) + " &eacute;t&eacute;</p>\r\n";
    m += "</body></html>\r\n--a--\r\n";
    m += "--b" + QByteArray::number(i) + "\r\nContent-Type: image/png; name=\"photo.png\"\r\n";
    m += "Content-Disposition: attachment; filename=\"photo.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Lines of 76 repeated letters are valid base64. TOP 20 ends at paragraph 8 of the HTML, so
    // this attachment adds about 15 kB to the stored message but isn't sent to the clients.
    for (int l = 0; l < 200; ++l) m += QByteArray(76, 'A' + (l % 26)) + "\r\n";
    m += "--b" + QByteArray::number(i) + "--\r\n";
  }
  return m;
}

// Bytes the heap holds in use now (glibc).
long heapInUseKb() {
  // Large blocks that malloc maps separately are counted in hblkhd, not in uordblks, so both are
  // needed.
  const struct mallinfo2 m = mallinfo2();
  return long((m.uordblks + m.hblkhd) / 1024);
}

// Reads one kB figure of this process. The field is given with its colon: for "VmHWM:" a line
// "VmHWM:   5120 kB" gives 5120. Returns -1 if the file can't be opened or has no such field.
long residentKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// The result of one fetch by either client. A fetched of -1 marks a failure. keptKb differs by
// client: heap growth for ours, the peak of the whole process for poplib.
struct Run {
  double seconds = 0;
  double cpu = 0;  // user and system time of the client
  int fetched = 0;
  long keptKb = 0;
};

// Runs one session driven by callbacks while a local event loop waits: login asks for the count,
// the count asks for message 1, each message asks for the next, and the last one disconnects,
// which ends the loop. One request is outstanding at a time.
Run fetchOurs(quint16 port) {
  // Taken before the vector and the socket exist, so that the difference at the end covers them
  // but not the mailbox main holds.
  const long before = heapInUseKb();
  std::vector<platform::EmailMessage> kept;
  // Room for all messages at once, so the vector neither moves its elements during the timed run
  // nor ends with spare capacity in the heap figure.
  kept.reserve(kMessages);
  platform::POP3SecureSocket s;
  s.setAddress(QStringLiteral("127.0.0.1"));
  s.setPort(port);
  s.setUsername(QStringLiteral("bench"));
  s.setPassword(QStringLiteral("pw"));
  QEventLoop loop;
  std::int64_t total = 0;
  bool failed = false;
  s.LoginSuccessful = [&] { s.CountMessages(); };
  s.MessageCount = [&](std::int64_t n) {
    total = n;
    // POP3 numbers messages from 1.
    if (n > 0) s.RetrieveLines(1, kLines);
  };
  s.TopLinesRetrieved = [&](std::int64_t number, const platform::EmailMessage& m) {
    // The copy stays in kept until the heap has been measured; without it there would be nothing
    // to weigh.
    kept.push_back(m);
    if (number < total) s.RetrieveLines(number + 1, kLines);
    else s.DisconnectFromServer();
  };
  s.ServerError = [&](std::int64_t code, const QString& text, std::int64_t) {
    std::fprintf(stderr, "server error %lld: %s\n", static_cast<long long>(code), qPrintable(text));
    // Set before the loop ends, so that a session broken off halfway reports -1 and not the
    // messages it got so far.
    failed = true;
    loop.quit();
  };
  s.Disconnected = [&] { loop.quit(); };
  QElapsedTimer timer;
  rusage u0, u1;
  getrusage(RUSAGE_SELF, &u0);
  // Started before Connect, so connecting and logging in count in the time.
  timer.start();
  s.Connect();
  loop.exec();
  getrusage(RUSAGE_SELF, &u1);
  Run r;
  // Seconds and microseconds are subtracted apart; a negative microsecond part corrects itself in
  // the sum. From 1.9 s to 2.1 s gives 1 - 0.8 = 0.2 s.
  r.cpu = double(u1.ru_utime.tv_sec - u0.ru_utime.tv_sec + u1.ru_stime.tv_sec - u0.ru_stime.tv_sec) +
          double(u1.ru_utime.tv_usec - u0.ru_utime.tv_usec + u1.ru_stime.tv_usec - u0.ru_stime.tv_usec) / 1e6;
  r.seconds = double(timer.nsecsElapsed()) / 1e9;
  r.fetched = failed ? -1 : int(kept.size());
  r.keptKb = heapInUseKb() - before;  // the socket is still open: counted as well
  return r;
}

Run fetchPoplib(quint16 port) {
  QProcess p;
  p.start(QStringLiteral(KG_PYTHON3), {QStringLiteral(KG_BENCH_DIR "/poplib_fetch.py"), QStringLiteral("127.0.0.1"),
                                       QString::number(port), QStringLiteral("bench"), QStringLiteral("pw"),
                                       QString::number(kLines)});
  Run r;
  // Waits two minutes at most. A timeout or a non-zero exit code gives -1, which makes main stop.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    std::fprintf(stderr, "poplib failed: %s\n", p.readAllStandardError().constData());
    r.fetched = -1;
    return r;
  }
  // The script prints four fields on one line: messages, seconds, peak in kB, CPU seconds. The
  // time is the script's own figure, not the life of the process measured here. Empty output gives
  // a count of 0, which main rejects.
  const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
  r.fetched = out.value(0).toInt();
  r.seconds = out.value(1).toDouble();
  r.keptKb = out.value(2).toLong();  // the process peak
  r.cpu = out.value(3).toDouble();
  return r;
}

}  // namespace

// Returns 0 within the limits, 1 outside them, and 2 when the server doesn't start or a measured
// fetch is incomplete, so a broken set-up can't be taken for a slow client.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kgtest::DovecotServer server;
  if (!server.start()) {
    std::fprintf(stderr, "dovecot: %s\n", qPrintable(server.error()));
    return 2;
  }
  QList<QByteArray> messages;
  qsizetype bytes = 0;
  for (int i = 0; i < kMessages; ++i) {
    messages << makeMessage(i);
    bytes += messages.back().size();
  }
  server.addUser(QStringLiteral("bench"), QStringLiteral("pw"), messages);
  std::printf("mailbox: %d messages, %.1f MB; TOP %d each\n", kMessages, double(bytes) / 1e6, kLines);

  // Once each before measuring: dovecot builds its index, both clients warm up.
  fetchPoplib(server.pop3Port());
  fetchOurs(server.pop3Port());
  Run ours, python;
  // Higher than any real time, so the first round replaces it.
  ours.seconds = python.seconds = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    if (qEnvironmentVariableIsSet("KG_BENCH_VERBOSE")) std::printf("round %d\n", round);
    const Run p = fetchPoplib(server.pop3Port());
    const Run o = fetchOurs(server.pop3Port());
    // A fetch that stopped early would look fast and could win as the best time.
    if (p.fetched != kMessages || o.fetched != kMessages) {
      std::fprintf(stderr, "incomplete fetch: poplib %d, ours %d\n", p.fetched, o.fetched);
      return 2;
    }
    if (qEnvironmentVariableIsSet("KG_BENCH_VERBOSE")) std::printf("  poplib %.3f (cpu %.3f)  ours %.3f (cpu %.3f)\n", p.seconds, p.cpu, o.seconds, o.cpu);
    // Takes the whole run, so the peak printed for poplib belongs to its fastest round.
    if (p.seconds < python.seconds) python = p;
    // Time and memory are kept apart here: the best time of the rounds, but the largest heap
    // figure.
    if (o.seconds < ours.seconds) ours.seconds = o.seconds;
    ours.keptKb = std::max(ours.keptKb, o.keptKb);
  }
  const double ratio = ours.seconds / python.seconds;
  const double keptMb = double(ours.keptKb) / 1024.0;
  std::printf("poplib:      %.3f s (best of 7), process peak %.1f MB\n", python.seconds, double(python.keptKb) / 1024.0);
  std::printf("our client:  %.3f s (best of 7, messages parsed), %.2fx poplib\n", ours.seconds, ratio);
  std::printf("heap held by the 1,000 parsed messages: %.1f MB (process peak %.1f MB)\n", keptMb,
              double(residentKb("VmHWM:")) / 1024.0);
  // A ratio of exactly 1.5 passes, exactly 100 MB doesn't. For example 0.30 s against 0.25 s is
  // 1.2 and passes.
  const bool ok = ratio <= 1.5 && keptMb < 100.0;
  std::printf("%s\n", ok ? "within limits (<= 1.5x poplib, < 100 MB)" : "OUT OF LIMITS");
  return ok ? 0 : 1;
}
