// The real program gives back to the system what large messages took once a purge has
// removed them: its resident memory comes back near where it was before they were listed.
// bench_program_memory measures the same road at full size.

#include "bench/program/BenchProgram.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/servers/ScriptedPop3Server.h"

namespace {

// Resident memory the program may keep, over what it held at its start, once the large
// messages are gone; they take several times this while listed.
constexpr long kKeptMb = 60;
constexpr int kLarge = 20;

class PurgeMemory : public kgtest::ProgramRun {};

TEST_F(PurgeMemory, LargeMessagesPurgedGiveTheirMemoryBack) {
  kgtest::ScriptedPop3Server server;
  QByteArray body;
  while (body.size() < 1024 * 1024)
    body += "some ordinary words on a line of mail text, line " + QByteArray::number(body.size()) + "\r\n";
  for (int i = 1; i <= kLarge; ++i) {
    const QByteArray n = QByteArray::number(i);
    server.messages << kgtest::Mail("large" + n, "Shop <deals" + n + "@shop.test>", "Ann <ann@kg.test>", "casino " + n,
                                    "Content-Type: text/plain; charset=utf-8\r\n", body);
  }
  ASSERT_TRUE(server.listen());
  kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", server.port(), false};
  ann.server = "127.0.0.1";
  // Fetched whole and purged by the program itself, once.
  const QByteArray base = "Date Launch :@: 2025-01-01 10:00:00\nAuto Check Update :@: False\nRelever Auto :@: True\n"
                          "Purger Auto :@: True\nRelever apres Purge :@: False\nLaunch App apres Purge :@: False\n"
                          "Verifier Destinataires :@: False\nNbre Ligne a Charger :@: 30000\n"
                          "Utiliser Trousseau d'acces :@: False\n";
  Write(PrefsPath(), kgtest::WithAccounts(base, {}, {ann}));
  Write(FilePath(QStringLiteral("Dico Block Word.txt")), "casino\n");

  Start();
  ASSERT_FALSE(HasFatalFailure());
  const long started = kgbench::RssKb(program->processId());
  ASSERT_GT(started, 0);
  long listed = 0;
  ASSERT_TRUE(kgtest::WaitFor(
      [&] {
        listed = std::max(listed, kgbench::RssKb(program->processId()));
        return server.committedDeletions().size() == kLarge && server.openConnections() == 0;
      },
      60000))
      << "the fetch and the purge did not end: " << server.lines().size() << " commands";
  long purged = -1;
  const bool givenBack = kgtest::WaitFor(
      [&] {
        purged = kgbench::RssKb(program->processId());
        return purged >= 0 && purged < started + kKeptMb * 1024;
      },
      20000);
  std::printf("resident memory: %ld MB at start, %ld MB with the list full, %ld MB purged\n", started / 1024,
              listed / 1024, purged / 1024);
  EXPECT_TRUE(givenBack) << "the purge left " << (purged - started) / 1024 << " MB more than at start";
  Terminate();
}

}  // namespace
