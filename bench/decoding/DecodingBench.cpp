// Decoding throughput over a written corpus, and the growth of code replacement and
// HTML-to-text with the length of the text.
//
//   build/bench/decoding/decoding_bench [--benchmark_filter=...]

#include "app/App.h"
#include "bench/decoding/Corpus.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Not owned: main points it at its local App before the benchmarks run, and they use it without a
// null check.
App* g_app = nullptr;

// The first call builds and prints the corpus. The library may call a benchmark function several
// times while it settles the iteration count, and the static list keeps that from building it
// again.
const std::vector<CorpusMessage>& corpus() {
  static CorpusStats stats;
  static const std::vector<CorpusMessage> list = [] {
    auto c = MakeCorpus(1200, 20240606, &stats);
    std::printf("corpus: %d messages, %.1f MB, %d html parts, %d plain parts, %d two-part, %d quoted-printable, "
                "%d base64, %d with 100 KB bodies, %d charset labels\n",
                stats.messages, double(stats.bytes) / 1e6, stats.html, stats.plain, stats.twoParts, stats.qp,
                stats.base64, stats.large, stats.charsets);
    return c;
  }();
  return list;
}

QString decodeHeader(App& app, const QString& headers, const char* tag) {
  QString v = app.EntreTetT(headers, QString::fromLatin1(tag), QString(), true, 0, true);
  const platform::TextEncoding e = app.CherchEncod2(v);
  // The field was read through the default encoding, so writing it back through the same one
  // recovers the bytes before e reads them. A different encoding on the way back could yield other
  // bytes.
  v = e.toUnicode(app.EncodMailDefaut().fromUnicode(v));
  v = app.NettoieIso(v);
  return app.DecodeTexte(v, 5).remove(QStringLiteral("?="));
}

// Bytes of one part as text: transfer decoding, charset, line ends, soft line breaks.
QString partText(const CorpusPart& p, const platform::TextEncoding& e) {
  // fromBase64 skips the CR LF between the encoded lines. Line ends inside the decoded text stay
  // as they were, and there are no soft breaks to remove.
  if (p.transfer == CorpusPart::Transfer::Base64) return e.toUnicode(QByteArray::fromBase64(p.body));
  // Escapes such as "=E9" are plain ASCII here and pass through; the callers hand them on to
  // DecodeTexte.
  QString t = e.toUnicode(p.body);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Must follow the CR LF replacement: a soft break is sent as "=\r\n" and matches only once it
  // has become "=\n".
  if (p.transfer == CorpusPart::Transfer::QuotedPrintable) t.remove(QStringLiteral("=\n"));
  return t;
}

// What the message decoding does with these routines for one fetched message.
qsizetype decodeMessage(App& app, const CorpusMessage& m) {
  // Source and headers are read with the same encoding that decodeHeader later uses to get their
  // bytes back. The returned sum of lengths gives the benchmark a result that depends on the
  // decoded texts.
  const platform::TextEncoding latin1 = app.EncodMailDefaut();
  const QString source = latin1.toUnicode(m.source);
  const QString headers = latin1.toUnicode(m.headers);
  qsizetype out = 0;
  out += decodeHeader(app, headers, "From: ").size();
  out += decodeHeader(app, headers, "To: ").size();
  out += decodeHeader(app, headers, "CC: ").size();
  out += decodeHeader(app, headers, "Subject: ").size();
  out += app.EntreTetT(headers, QStringLiteral("Date: "), QString(), true, 0, true).size();
  for (const CorpusPart& p : m.parts) {
    const bool b64 = p.transfer == CorpusPart::Transfer::Base64;
    if (p.html) {
      QString t = partText(p, app.ChercheEncod(true, source, QString()));
      t.remove(u'\n');
      t = app.NettoieIso(t);
      t = app.NettoieHtml(t, false, false);
      out += app.DecodeTexte(t, 5).size();
    } else {
      // Plain parts run NettoieHtml before NettoieIso, the reverse of the HTML branch, and with
      // other arguments. Aligning the two would change the work being measured.
      QString t = partText(p, app.ChercheEncod(false, source, source));
      t = app.NettoieHtml(t, false, true);
      t = app.NettoieIso(t);
      // A plain base64 part has no quoted-printable escapes from transfer, and skips DecodeTexte.
      // HTML parts go through it whatever their transfer.
      out += (b64 ? t : app.DecodeTexte(t, 5)).size();
    }
  }
  return out;
}

void BM_DecodeCorpus(benchmark::State& state) {
  const auto& c = corpus();
  // Filters on the bytes of the whole source, so it can take in more than the messages counted as
  // large: 40,000 Cyrillic letters in UTF-8 sent as quoted-printable fill 240,000 bytes.
  const bool largeOnly = state.range(0) == 1;
  std::vector<const CorpusMessage*> set;
  qint64 bytes = 0;
  for (const CorpusMessage& m : c)
    if (!largeOnly || m.source.size() >= 100 * 1024) {
      set.push_back(&m);
      bytes += m.source.size();
    }
  for (auto _ : state)
    for (const CorpusMessage* m : set) benchmark::DoNotOptimize(decodeMessage(*g_app, *m));
  state.SetItemsProcessed(state.iterations() * qint64(set.size()));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["messages"] = double(set.size());
  // One iteration decodes the whole set, so this counter is multiplied by the iterations and
  // divided by the time: 1200 messages at 2 s an iteration show as 600 per second.
  state.counters["msgs_per_s"] =
      benchmark::Counter(double(set.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeCorpus)->Arg(0)->Arg(1)->ArgName("only_100KB")->Unit(benchmark::kMillisecond);

// Adds whole units, so the result can exceed size by up to one unit less a character. The unit
// must not be empty, or the loop would never end for a positive size.
QString repeatTo(const QString& unit, qsizetype size) {
  QString s;
  s.reserve(size + unit.size());
  while (s.size() < size) s += unit;
  return s;
}

void BM_DecodeTexteGrowth(benchmark::State& state) {
  const QString text = repeatTo(QString::fromUtf8("Caf=C3=A9 &amp; th&eacute; &#8217;&nbsp;=3D x &bogus; "),
                                qsizetype(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(g_app->DecodeTexte(text, 5));
  state.SetComplexityN(state.range(0));
  // The range counts UTF-16 units of two bytes each, hence the factor. Lengths run 16 K, 64 K, 256
  // K, 1 M and 4 M, and the fit to N shows whether time grows in step.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_DecodeTexteGrowth)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Complexity(benchmark::oN);

void BM_NettoieHtmlGrowth(benchmark::State& state) {
  // Every tag carries its own attributes, so that no two spans are alike.
  QString text;
  for (int k = 0; text.size() < state.range(0); ++k)
    text += QString("<tr><td class=\"c%1\"><p style=\"m%1\">word %1</p><div id=\"d%1\">x</div></td></tr>"
                    "<!-- c%1 --><span title=\"%1\">y</span><br/><blockquote>q</blockquote>")
                .arg(k);
  for (auto _ : state) benchmark::DoNotOptimize(g_app->NettoieHtml(text, false, false));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_NettoieHtmlGrowth)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  App app;
  app.CreerEncodTab();
  app.CreerTabCodes();
  app.CreerEncodPopup(nullptr);
  g_app = &app;
  // Initialize takes the library's own flags out of argv, so whatever is left is reported as
  // unknown and ends the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
