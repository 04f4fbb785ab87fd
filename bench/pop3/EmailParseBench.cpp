// The cost of parsing the top lines of one message, per kind of message, and of
// rebuilding its source afterwards.

#include "platform/mail/EmailMessage.h"

#include <benchmark/benchmark.h>

namespace {

// The header and the first 20 lines of the body, as TOP 20 gives them.
QByteArray top20(const QByteArray& message) {
  // The +4 steps over the blank line that ends the header, so a message without one can't be
  // passed here.
  const qsizetype body = message.indexOf("\r\n\r\n") + 4;
  qsizetype end = body;
  // Each pass moves end just past one CRLF. A message shorter than 20 body lines is kept whole,
  // provided its last line ends in CRLF too.
  for (int line = 0; line < 20 && end < message.size(); ++line) end = message.indexOf("\r\n", end) + 2;
  return message.left(end);
}

QByteArray plainMessage() {
  QByteArray m =
      "Return-Path: <sender@example.org>\r\nReceived: from mx.example.org by mail.example.net; Mon, 1 Jan 2024 10:00:00 +0000\r\n"
      "From: =?UTF-8?Q?Exp=C3=A9diteur?= <sender@example.org>\r\nTo: user@example.net\r\n"
      "Subject: =?UTF-8?B?TWVzc2FnZSBudW3DqXJv?= 1\r\nDate: Mon, 1 Jan 2024 10:10:00 +0100\r\n"
      "Message-ID: <1@example.org>\r\nMIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
  // The = before the CRLF is a soft break, so each pass adds two raw lines: top20 keeps 10 of the
  // 60 pairs.
  for (int l = 0; l < 60; ++l) m += "Ligne du message, caf=C3=A9 cr=C3=A8me et d'autres mots=\r\nencore.\r\n";
  return top20(m);
}

QByteArray multipartMessage() {
  QByteArray m =
      "Return-Path: <sender@example.org>\r\nReceived: from mx.example.org by mail.example.net; Mon, 1 Jan 2024 10:00:00 +0000\r\n"
      "From: sender@example.org\r\nTo: user@example.net\r\nSubject: Photo\r\nDate: Mon, 1 Jan 2024 10:10:00 +0100\r\n"
      "Message-ID: <2@example.org>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: multipart/alternative; boundary=\"a\"\r\n\r\n--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
      "Bonjour,\r\nun court texte.\r\n--a\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>Bonjour</p>\r\n";
  // The boundaries, part headers and text above take 12 body lines, so top20 keeps 8 of these
  // paragraphs and the parser gets a multipart whose boundaries are never closed.
  for (int l = 0; l < 40; ++l) m += "<p>Paragraphe &eacute;t&eacute;</p>\r\n";
  return top20(m);
}

void BM_ParsePlain(benchmark::State& state) {
  // Built outside the loop, so that only the parse is timed.
  const QByteArray raw = plainMessage();
  for (auto _ : state) benchmark::DoNotOptimize(platform::EmailMessage::Parse(raw));
}
BENCHMARK(BM_ParsePlain);

void BM_ParseMultipart(benchmark::State& state) {
  const QByteArray raw = multipartMessage();
  for (auto _ : state) benchmark::DoNotOptimize(platform::EmailMessage::Parse(raw));
}
BENCHMARK(BM_ParseMultipart);

void BM_ParseAndRebuildSource(benchmark::State& state) {
  const QByteArray raw = multipartMessage();
  // The parse is timed as well: the cost of Source() is the difference from BM_ParseMultipart,
  // which uses the same input.
  for (auto _ : state) benchmark::DoNotOptimize(platform::EmailMessage::Parse(raw).Source());
}
BENCHMARK(BM_ParseAndRebuildSource);

}  // namespace

BENCHMARK_MAIN();
