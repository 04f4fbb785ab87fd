#pragma once
// A preferences folder of its own for each test, and small file helpers.

#include "app/App.h"
#include "common/Fncts.h"
#include "countwindows/WinCpteMess.h"
#include "platform/core/Testing.h"
#include "storage/Storage.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kgtest {

// The file made of these lines, each ended by a line feed.
inline QByteArray Lines(const QStringList& lines) {
  QByteArray out;
  for (const QString& l : lines) out += l.toUtf8() + '\n';
  return out;
}

inline QString L(const QString& key, const QString& value) { return key + QStringLiteral(" :@: ") + value; }

// The account blocks of a preferences file put in another order: block order[i] of the
// file comes i-th (as in a copy of the file from before the accounts were reordered).
inline QByteArray ReorderBlocks(const QByteArray& file, const std::vector<int>& order) {
  const QByteArray separator = "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";
  const qsizetype first = file.indexOf("Nom Compte :@: ");
  if (first < 0) return file;
  QByteArrayList blocks;
  qsizetype at = first;
  for (qsizetype end; (end = file.indexOf(separator, at)) >= 0; at = end + separator.size())
    blocks << file.mid(at, end + separator.size() - at);
  QByteArray out = file.left(first);
  for (const int i : order) out += blocks.value(i);
  return out + file.mid(at);
}

class PrefsTest : public ProgramCase {
protected:
  void SetUp() override {
    ProgramCase::SetUp();
    folder = TempHome() + QStringLiteral("/data/org.kestrelgate.Kestrelgate Datas");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::chmod(folder.toUtf8().constData(), 0700);
    Fncts::DossierPref = platform::FolderItem(folder);
    Fncts::DefAppEncod = platform::TextEncoding::UTF8();
    app.DateDuJour = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    app.EncodFich = {platform::TextEncoding::UTF8(), platform::TextEncoding(QStringLiteral("ISO-8859-1")),
                     platform::TextEncoding::UTF16(), platform::TextEncoding(QStringLiteral("windows-1252"))};
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    platform::testing::ResetBeepCount();
  }

  QString FilePath() const { return folder + QStringLiteral("/") + Storage::kPrefsFileName; }
  void WriteFile(const QByteArray& content) const {
    QFile f(FilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  QByteArray ReadBack(const QString& path = QString()) const {
    QFile f(path.isEmpty() ? FilePath() : path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Reads content as the program does at start (the account table starts empty).
  bool Load(const QByteArray& content) {
    WriteFile(content);
    ClearAccounts();
    // A fresh start has no count window yet (an earlier load may have shown one, and the
    // quit closed it).
    delete WinCpteMessG::existing();
    delete WinCpteMessN::existing();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return app.PrefsCharger();
  }

  QString folder;
};

}  // namespace kgtest
