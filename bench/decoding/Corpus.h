#pragma once
// A corpus of mail messages written at run time from a fixed seed: plain, HTML-heavy and
// two-part messages in many charsets, sent as quoted-printable, base64 or 8-bit, with
// encoded-word headers and bodies from a few hundred bytes up to 100 KB.

#include <QByteArray>
#include <QString>
#include <vector>

struct CorpusPart {
  bool html = false;
  enum class Transfer { EightBit, QuotedPrintable, Base64 } transfer = Transfer::EightBit;
  QByteArray body;  // as sent
};

struct CorpusMessage {
  QByteArray source;  // headers, part headers and bodies as sent
  QByteArray headers;
  std::vector<CorpusPart> parts;
};

struct CorpusStats {
  int messages = 0, html = 0, plain = 0, twoParts = 0, qp = 0, base64 = 0, large = 0;
  qint64 bytes = 0;
  int charsets = 0;
};

// `count` messages; every tenth or so carries a 100 KB body.
std::vector<CorpusMessage> MakeCorpus(int count, unsigned seed, CorpusStats* stats = nullptr);
