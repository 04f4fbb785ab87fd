// Reading and writing the preferences file: a whole file read back and written again
// byte for byte, defaults, load-time checks, account blocks, damaged files, save errors.

#include "common/Settings.h"
#include "common/Settings.h"
#include "storage/PrefsText.h"
#include "storage/SharedState.h"
#include "texts/Localisation.h"
#include "tests/storage/PrefsTestSupport.h"
#include "tests/support/NotAFile.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <random>
#include <unistd.h>

using kgtest::ClearAccounts;
using kgtest::L;
using kgtest::Lines;

namespace {

auto& Win() { return Storage::MainWindow(); }
auto& Table() { return Storage::Accounts(); }

class PrefsFile : public kgtest::PrefsTest {};

struct AccountLines {
  QString name, email, user, crypt, server, port, ssl, sslType, include, smtpUser, smtpServer, smtpPort, smtpSsl,
      smtpSslType, smtpMode, smtpAuth, signature;
  QStringList lines() const {
    return {L("Nom Compte", name),        L("Adr Email", email),          L("Nom Util", user),
            L("Passe Crypt", crypt),      L("Nom Serveur", server),       L("Port Email", port),
            L("Secure SL", ssl),          L("SSL Type", sslType),         L("Inclure ds Relever", include),
            L("Nom Smtp Util", smtpUser), L("Nom Smtp Serveur", smtpServer), L("Port Smtp", smtpPort),
            L("Secure Smtp SL", smtpSsl), L("SSL Smtp Type", smtpSslType), L("Smtp Mode", smtpMode),
            L("Smtp Authentification", smtpAuth), L("Signature Email", signature),
            L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@")};
  }
};

TEST_F(PrefsFile, AWholeFileReadsAndWritesBackByteForByte) {
  const QString logFile = kgtest::TempHome() + QStringLiteral("/history export.txt");
  QFile(logFile).open(QIODevice::WriteOnly);
  const QString logPath = Fncts::AbsPath_f(platform::FolderItem(logFile), true);

  const AccountLines accounts[] = {
      {"Perso", "me@example.org you@example.org", "me", "True", "pop.example.org", "995", "True", "6", "True", "me",
       "smtp.example.org", "465", "True", "3", "0", "True", "Jean\tDupont"},
      {"Travail", "", "", "False", "", "110", "False", "1", "False", "", "smtp.travail.org", "25", "False", "1", "1", "False", ""},
      {"Ports hauts", "a@b.c", " blanks ", "False", "pop.b.c", "40000", "False", "1", "True", "u", "smtp.b.c",
       "65535", "True", "5", "1", "False", "--\tSent from Kestrelgate"},
  };
  // The passwords as they are packed for the file, under the launch password.
  app.AppPassW = QStringLiteral("sésame");
  for (const auto& a : accounts)
    kgtest::AddAccount({a.name, a.user, a.server, a.name + "-in", a.smtpUser, a.smtpServer, a.name + "-out"});
  const QString packed = app.AffectClefsCptes(false, {}, {}, true);
  const QString launch =
      Fncts::CoDec(QStringLiteral("2025-03-07\tsésame\t 14:05:09"), Settings::CoDecLaunchPasswordKey, true, 1);

  QStringList lines = {
      L("Date Launch", "2025-03-07 14:05:09"),
      L("Auto Check Update", "True"),
      L("Afficher HelpTag", "False"),
      L("Volume Sonore", "55"),
      L("Lancement Passe v4", launch),
      L("Fenetr Main Visibl", "False"),
      L("Fenetre WinMain", "20,80,900,700"),
      L("Fenetre WinLog", "30,90,640,480"),
      L("Fenetre WinMessage", "-1,-1,500,540"),
      L("Email Copie Moi", "True"),
      L("Separator", "300"),
      L("TabPanel Mess-Filtr", "1"),
      L("Fichier Log", logPath),
      L("Hist Max Taille", "350"),
      L("Encodage Hist", "2"),
      L("Path Mail App", "/usr/bin/my mail"),
      L("Launch App apres Purge", "True"),
      L("Relever apres Purge", "False"),
      L("Relever Auto", "True"),
      L("Purger Auto", "True"),
      L("Delai Tempo", "12"),
      L("Nbre Ligne a Charger", "300"),
      L("Verifier Destinataires", "False"),
      L("Larg Colonnes Liste Mess", "40,45,40,90,180,180,100,70,40,0,0,0,0"),
      L("Tri ListeMess Col et Dir apres Rel", "3\tFalse"),
      L("Taille Texte Liste", "5"),
      L("Taille Texte EdField", "10"),
      L("Fenetre CpteMess Globale", "True"),
      L("Aff CpteMess", "True"),
      L("Fenetre CpteMess", "1200,80,210,160"),
      L("Aff Details", "True"),
      L("Fenetre Details", "400,500,260,150"),
      L("Aff Socket", "True"),
      L("Fenetre Socket", "420,520,300,200"),
      L("Mots Filtres en Gras", "False"),
      L("Pas Quit quand Close", "True"),
      L("Auto Activ WinMain", "False"),
      L("Auto Hide WinMain", "True"),
      L("Dess Badge Icon", "True"),
      L("Bounce Dock", "True"),
      L("Que Si Nouv Mess", "False"),
      L("Pas Supp si ID diff", "False"),
      L("Utiliser Trousseau d'acces", "False"),
      L("TousLesCptes", packed.section('\n', 0, 0)),
      L("TousLesMdPs", packed.section('\n', 1, 1)),
  };
  for (const auto& a : accounts) lines += a.lines();
  const QByteArray original = Lines(lines);

  app.AppPassW.clear();
  EXPECT_FALSE(Load(original));
  EXPECT_EQ(app.AppPassW, "sésame");
  ASSERT_EQ(Storage::Count(Table().UserCpte), 3);
  EXPECT_EQ(Table().UserPassIn[2], "Ports hauts-in");
  EXPECT_EQ(Table().UserPassOut[0], "Perso-out");
  EXPECT_EQ(Table().SignaturEm[0], "Jean\nDupont");
  EXPECT_EQ(Table().PortIn[2], 40000);
  EXPECT_FALSE(Fncts::AffHelpTag);
  EXPECT_EQ(Win().Top(), 80);
  EXPECT_TRUE(Win().CheckBoxAutoRel()->Value());

  // The windows' closing fills these just before it saves.
  app.MemParamSauv = {QStringLiteral("True"), QStringLiteral("400,500,260,150"), QStringLiteral("420,520,300,200")};
  app.PrefsSauver(true);
  const QByteArray written = ReadBack();
  EXPECT_EQ(written, original);
  const QList<QByteArray> got = written.split('\n'), want = original.split('\n');
  for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
    EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
  struct stat st {};
  ASSERT_EQ(::stat(FilePath().toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(QFile::exists(FilePath() + ".bak")) << "a good file needs no backup";

  // The quit's own save path, over two more restarts: every setting comes back as it was,
  // the count window's too. The session windows keep their own size.
  QByteArray expected = original;
  expected.replace("420,520,300,200", QStringLiteral("420,520,%1,%2")
                                          .arg(Storage::SocketWindow().Width())
                                          .arg(Storage::SocketWindow().Height())
                                          .toUtf8());
  expected.replace("400,500,260,150", QStringLiteral("400,500,%1,%2")
                                          .arg(Storage::DetailsWindow().Width())
                                          .arg(Storage::DetailsWindow().Height())
                                          .toUtf8());
  QByteArray previous = written;
  Fncts::AinitProg = true;
  for (int restart = 1; restart <= 2; ++restart) {
    Load(previous);
    kgtest::SaveAtQuit();
    previous = ReadBack();
    const QList<QByteArray> lines = previous.split('\n'), wanted = expected.split('\n');
    ASSERT_EQ(lines.size(), wanted.size()) << "restart " << restart;
    for (qsizetype i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].toStdString(), wanted[i].toStdString()) << "restart " << restart;
  }
  Fncts::AinitProg = false;
}

TEST_F(PrefsFile, MissingFileGivesDefaultsAndOneDefaultAccount) {
  EXPECT_TRUE(app.PrefsCharger());
  EXPECT_TRUE(Fncts::AffHelpTag);
  EXPECT_EQ(app.DateDerLaunch, app.DateDuJour);
  EXPECT_FALSE(app.AutoCheckUpdt);
  EXPECT_EQ(app.DefVolSon(-1, false), 80);
  EXPECT_TRUE(app.AppPassW.isEmpty());
  EXPECT_TRUE(app.WMvisible);
  EXPECT_EQ((std::array{Win().Left(), Win().Top(), Win().Width(), Win().Height()}), (std::array{10, 68, 700, 600}));
  EXPECT_EQ(app.WinLogC, (WindowFrame{-1, -1, 0, 0}));
  EXPECT_EQ(app.WinMessC, (WindowFrame{-1, -1, 500, 540}));
  EXPECT_EQ(app.WinCpteMessC, (WindowFrame{-1, -1, 0, 0}));
  EXPECT_EQ(app.HistMaxTaille, 200);
  EXPECT_EQ(app.HistEncIndex, 0);
  EXPECT_EQ(app.BatchTmOutEml, 10);
  EXPECT_EQ(app.MailAppPath, ":Mail.app");
  EXPECT_EQ(Table().LBmessSortCol, 1);
  EXPECT_TRUE(Table().LBmessSortDirAsc);
  EXPECT_TRUE(app.MotsGras);
  EXPECT_FALSE(app.PasQuitQdClose);
  EXPECT_TRUE(app.AutoActivWin);
  EXPECT_FALSE(app.AutoHideWin);
  EXPECT_FALSE(app.DrBadgeIcon);
  EXPECT_FALSE(app.BounceDock);
  EXPECT_TRUE(app.QueSiNouvMess);
  EXPECT_TRUE(app.UtilTroussAcces);
  EXPECT_FALSE(app.WinCptMessGlobal);
  // Controls keep what the window was built with.
  EXPECT_TRUE(Win().CheckBoxVerifDest()->Value());
  EXPECT_FALSE(Win().CheckBoxAutoRel()->Value());
  EXPECT_EQ(Win().EdFieldAutoRelDelai()->Text(), "5");
  EXPECT_EQ(Win().EditFieldNbLignCharg()->Text(), "200");
  EXPECT_EQ(Win().PopupTailleTextListes()->SelectedRowIndex(), 2);
  // The details and connection windows go below the main window.
  EXPECT_EQ(Storage::DetailsWindow().Left(), 10);
  EXPECT_EQ(Storage::DetailsWindow().Top(), 68 + 600 + 26);

  ASSERT_EQ(Storage::Count(Table().UserCpte), 1);
  EXPECT_EQ(Table().UserCpte[0], Localisation::Txt_Compte_par_defaut());
  EXPECT_EQ(Table().PortIn[0], 110);
  EXPECT_EQ(Table().PortOut[0], 25);
  EXPECT_EQ(Table().SSLTypeIn[0], 1);
  EXPECT_EQ(Table().SSLTypeOut[0], 1);
  EXPECT_EQ(Table().ModeSMTP[0], 1);
  EXPECT_TRUE(Table().Include[0]);
  EXPECT_EQ(Table().NbMessage[0], -1);
  EXPECT_EQ(Table().SignaturEm[0], Storage::DefaultSignature());
  EXPECT_TRUE(Table().UserNameOut[0].isEmpty());
  EXPECT_EQ(Table().UserEmail[0].count(' '), 1) << "two sample addresses";
  EXPECT_TRUE(Table().UserEmail[0].startsWith(Table().UserNameIn[0] + "@"));
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// One global line (or a few) and what it must leave behind.
struct ValueCase {
  const char* what;
  QStringList lines;
  std::function<void(App&)> check;
};

TEST_F(PrefsFile, ValuesAreReadWithTheirChecks) {
  const ValueCase cases[] = {
      {"volume above 100", {L("Volume Sonore", "101")}, [](App& a) { EXPECT_EQ(a.DefVolSon(-1, false), 80); }},
      {"negative volume", {L("Volume Sonore", "-5")}, [](App& a) { EXPECT_EQ(a.DefVolSon(-1, false), 80); }},
      {"volume fraction", {L("Volume Sonore", "55.9")}, [](App& a) { EXPECT_EQ(a.DefVolSon(-1, false), 55); }},
      {"volume not a number", {L("Volume Sonore", "loud")}, [](App& a) { EXPECT_EQ(a.DefVolSon(-1, false), 0); }},
      {"history limit below 100", {L("Hist Max Taille", "50")}, [](App& a) { EXPECT_EQ(a.HistMaxTaille, 100); }},
      {"history limit 99.9", {L("Hist Max Taille", "99.9")}, [](App& a) { EXPECT_EQ(a.HistMaxTaille, 100); }},
      {"history limit 150.7", {L("Hist Max Taille", "150.7")}, [](App& a) { EXPECT_EQ(a.HistMaxTaille, 150); }},
      {"history limit beyond 32 bits",
       {L("Hist Max Taille", "99999999999")},
       [](App& a) { EXPECT_EQ(a.HistMaxTaille, std::numeric_limits<std::int32_t>::max()); }},
      {"encoding below the list", {L("Encodage Hist", "-3")}, [](App& a) { EXPECT_EQ(a.HistEncIndex, 0); }},
      {"encoding beyond the list", {L("Encodage Hist", "99")}, [](App& a) { EXPECT_EQ(a.HistEncIndex, 3); }},
      {"encoding fraction", {L("Encodage Hist", "2.6")}, [](App& a) { EXPECT_EQ(a.HistEncIndex, 2); }},
      {"frame beyond 16 bits",
       {L("Fenetre WinLog", "70000,5,5,5")},
       [](App& a) { EXPECT_EQ(a.WinLogC, (WindowFrame{4464, 5, 5, 5})); }},
      {"frame with two fields",
       {L("Fenetre CpteMess", "10,20")},
       [](App& a) { EXPECT_EQ(a.WinCpteMessC, (WindowFrame{10, 20, 0, 0})); }},
      {"Booleans: only True in any case and blanks",
       {L("Auto Check Update", " TRUE "), L("Email Copie Moi", "true"), L("Mots Filtres en Gras", "1"),
        L("Auto Activ WinMain", "Yes"), L("Que Si Nouv Mess", ""), L("Bounce Dock", "\tTrue\t")},
       [](App& a) {
         EXPECT_TRUE(a.AutoCheckUpdt);
         EXPECT_TRUE(a.EmCcMoi);
         EXPECT_FALSE(a.MotsGras);
         EXPECT_FALSE(a.AutoActivWin);
         EXPECT_FALSE(a.QueSiNouvMess);
         EXPECT_TRUE(a.BounceDock);
       }},
      {"key in capitals is known, a blank before it is not",
       {L("DATE LAUNCH", "2020-01-02 03:04:05"), L(" Auto Check Update", "True")},
       [](App& a) {
         EXPECT_EQ(a.DateDerLaunch, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
         EXPECT_FALSE(a.AutoCheckUpdt);
       }},
      {"a date that does not read keeps the current launch",
       {L("Date Launch", "yesterday")},
       [](App& a) { EXPECT_EQ(a.DateDerLaunch, a.DateDuJour); }},
      {"the later of two lines wins",
       {L("Hist Max Taille", "300"), L("Hist Max Taille", "400")},
       [](App& a) { EXPECT_EQ(a.HistMaxTaille, 400); }},
      {"a value holding the separator is read whole",
       {L("Path Mail App", "a :@: b ")},
       [](App& a) { EXPECT_EQ(a.MailAppPath, "a :@: b "); }},
      {"sort column and direction",
       {L("Tri ListeMess Col et Dir apres Rel", "3\ttrue")},
       [](App&) {
         EXPECT_EQ(Table().LBmessSortCol, 3);
         EXPECT_TRUE(Table().LBmessSortDirAsc);
       }},
      {"sort column alone reads descending",
       {L("Tri ListeMess Col et Dir apres Rel", "3")},
       [](App&) { EXPECT_FALSE(Table().LBmessSortDirAsc); }},
      {"first help-tag line counts",
       {L("Afficher HelpTag", "False"), L("Afficher HelpTag", "True")},
       [](App&) { EXPECT_FALSE(Fncts::AffHelpTag); }},
      {"help-tag prefix in small letters",
       {L("afficher helptag", " true ")},
       [](App&) { EXPECT_TRUE(Fncts::AffHelpTag); }},
      {"help-tag line without the blank is nothing",
       {"Afficher HelpTag :@:False"},
       [](App&) { EXPECT_TRUE(Fncts::AffHelpTag); }},
      {"unknown keys and stray lines are skipped",
       {L("Some Future Key", "x"), L("Email Copie Moi", "True"), L("Another", "")},
       [](App& a) { EXPECT_TRUE(a.EmCcMoi); }},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Lines(c.lines));
    c.check(app);
  }
}

TEST_F(PrefsFile, ControlsAreSetOnlyWithUsableValues) {
  // The built widths at that text size (a larger text widens the columns its headings need).
  Load(Lines({L("Taille Texte Liste", "7")}));
  const QString builtWidths = Win().ListBoxMessages()->ColumnWidths();
  Load(Lines({L("Taille Texte Liste", "7"), L("Taille Texte EdField", "10"),
              L("Larg Colonnes Liste Mess", "1,2,3,4,5,6,7,8,9,10,11,12")}));
  EXPECT_EQ(Win().PopupTailleTextListes()->SelectedRowIndex(), 7);
  EXPECT_EQ(Win().PopupTailleTextEdField()->SelectedRowIndex(), 10);
  EXPECT_EQ(Win().ListBoxMessages()->ColumnWidths(), builtWidths) << "12 fields ignored";

  for (const char* ignored : {"8", "-1"}) {
    Load(Lines({L("Taille Texte Liste", ignored), L("Taille Texte EdField", "11")}));
    EXPECT_EQ(Win().PopupTailleTextListes()->SelectedRowIndex(), 7) << ignored;
    EXPECT_EQ(Win().PopupTailleTextEdField()->SelectedRowIndex(), 10);
  }
  Load(Lines({L("Taille Texte Liste", "2.9"), L("Larg Colonnes Liste Mess", "1,2,3,4,5,6,7,8,9,10,11,12,13")}));
  EXPECT_EQ(Win().PopupTailleTextListes()->SelectedRowIndex(), 2);
  // Each shown column keeps the room its heading needs.
  QStringList widths;
  for (int c = 0; c < 13; ++c)
    widths << QString::number(c < 9 ? std::max({c + 1, 10, Win().ListBoxMessages()->HeadingWidthAt(c)}) : c + 1);
  EXPECT_EQ(Win().ListBoxMessages()->ColumnWidths(), widths.join(','));
  Load(Lines({L("Taille Texte Liste", "big"), L("Relever Auto", "True"), L("Delai Tempo", " 7 ")}));
  EXPECT_EQ(Win().PopupTailleTextListes()->SelectedRowIndex(), 0);
  EXPECT_TRUE(Win().CheckBoxAutoRel()->Value());
  EXPECT_EQ(Win().EdFieldAutoRelDelai()->Text(), " 7 ");
}

TEST_F(PrefsFile, MainWindowFrameIsRestoredWhileItsTitleBarIsOnAScreen) {
  // A screen whose top 27 pixels hold a panel, and a second screen to its right.
  platform::testing::SetScreenRect(QRect(0, 27, 1440, 873));
  platform::testing::SetOtherScreenRects({QRect(1440, 0, 1280, 1024)});
  const std::array<int, 4> byDefault{10, 68, 700, 600};
  struct {
    const char* frame;
    std::array<int, 4> expected;
  } cases[] = {
      {"0,68,500,300", {0, 68, 500, 300}},
      {"0,27,1440,873", {0, 27, 1440, 873}},      // maximised under the panel
      {"4,57,1432,839", {4, 57, 1432, 839}},      // enlarged, below a title bar
      {"10,300,700,700", {10, 300, 700, 700}},    // running off the bottom: still reachable
      {"10,26,700,600", byDefault},               // top edge under the panel
      {"-1,68,700,600", byDefault},               // off the left edge
      {"800,68,700,600", {800, 68, 700, 600}},    // across both screens
      {"800,10,700,600", byDefault},              // its left part under the panel
      {"1500,10,700,600", {1500, 10, 700, 600}},  // on the second screen
      {"2100,10,700,600", byDefault},             // past the second screen's right edge
      {"10,901,700,600", byDefault},              // below every screen
      {"10,68,499,600", byDefault},               // narrower than the window allows
      {"10,68", byDefault},                       // incomplete
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    Load(Lines({L("Fenetre WinMain", c.frame)}));
    EXPECT_EQ((std::array{Win().Left(), Win().Top(), Win().Width(), Win().Height()}), c.expected);
  }
  platform::testing::SetOtherScreenRects({});
  // Without the second screen a frame on it comes back at the default place.
  Load(Lines({L("Fenetre WinMain", "1500,10,700,600")}));
  EXPECT_EQ((std::array{Win().Left(), Win().Top(), Win().Width(), Win().Height()}), byDefault);
  platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));

  // The splitter is placed within the restored height.
  Load(Lines({L("Fenetre WinMain", "10,68,700,600"), L("Separator", "20")}));
  EXPECT_EQ(Win().StaticTextSep()->Top(), 100);
  Load(Lines({L("Fenetre WinMain", "10,68,700,600"), L("Separator", "900")}));
  EXPECT_EQ(Win().StaticTextSep()->Top(), 600 - 160);
}

TEST_F(PrefsFile, SecondaryWindowsKeepTheirStoredPlace) {
  Load(Lines({L("Fenetre Details", "400,500,999,999"), L("Fenetre Socket", "10,30")}));
  EXPECT_EQ(Storage::DetailsWindow().Left(), 400);
  EXPECT_EQ(Storage::DetailsWindow().Top(), 500);
  EXPECT_EQ(Storage::SocketWindow().Left(), 10);
  EXPECT_EQ(Storage::SocketWindow().Top(), 60);
}

// Every number the file holds, past what it can name (huge, negative, beyond 32 bits, no
// number at all, the line repeated): the load neither stops nor loses an account, each
// value lands within what it names, and the rewrite reads back the same.
TEST_F(PrefsFile, NumbersPastWhatTheyNameStopNothingAndLoseNoAccount) {
  const QStringList numbers = {"2147483646", "300000000", "-1",   "-2147483648", "99999999999999999999",
                               "1e400",      "-1e400",    "nan",  "x7",          ""};
  // Keys whose value is one number, or a list of them.
  const QStringList keys = {"Volume Sonore", "Separator", "TabPanel Mess-Filtr", "Hist Max Taille", "Encodage Hist",
                            "Taille Texte Liste", "Taille Texte EdField", "Delai Tempo", "Nbre Ligne a Charger",
                            "Tri ListeMess Col et Dir apres Rel", "Port Email", "Port Smtp", "SSL Type",
                            "SSL Smtp Type", "Smtp Mode"};
  const QStringList frames = {"Fenetre WinMain", "Fenetre WinLog", "Fenetre WinMessage", "Fenetre CpteMess",
                              "Fenetre Details", "Fenetre Socket"};
  const int columns = Win().ListBoxMessages()->ColumnCount();
  struct Case {
    QString what;
    QStringList lines;
    bool rewrite = false;    // saved and read back too
    bool shareLeft = false;  // the last column takes a share of what the others leave
    bool sharesAlike = false;  // every column takes a like share of the list
  };
  std::vector<Case> cases;
  for (const QString& n : numbers) {
    // Every reader at once, then the frames' places and the other forms of a column width.
    Case all{"every key " + n, {}, true};
    for (const QString& k : keys) all.lines << L(k, n);
    for (const QString& k : frames) all.lines << L(k, QStringList{n, n, n, n}.join(','));
    all.lines << L("Larg Colonnes Liste Mess", QStringList(columns, n).join(','));
    cases.push_back(all);
    Case places{"frames at " + n, {}};
    for (const QString& k : frames) places.lines << L(k, n + "," + n + ",700,600");
    cases.push_back(places);
    for (const QString& unit : {"%", "*"})
      cases.push_back({"column widths " + n + unit, {L("Larg Colonnes Liste Mess", QStringList(columns, n + unit).join(','))}});
  }
  cases.push_back({"columns past any width, and a share of the rest",
                   {L("Larg Colonnes Liste Mess", QStringList(columns - 1, "2147483646").join(',') + ",*")},
                   false,
                   true});
  // Shares whose sum would pass any number still share the list alike.
  cases.push_back({"every column a share past any number",
                   {L("Larg Colonnes Liste Mess", QStringList(columns, "1e308*").join(','))},
                   false,
                   false,
                   true});
  // Repeated: the later line wins, whatever the first held.
  cases.push_back({"repeated",
                   {L("Fenetre Details", "2147483646,2147483646"), L("Fenetre Details", "400,500"),
                    L("Larg Colonnes Liste Mess", QStringList(columns, "2147483646").join(',')),
                    L("Larg Colonnes Liste Mess", QStringList(columns, "2147483646").join(','))},
                   true});

  const QRect screen = platform::ScreenRect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what.toStdString());
    QStringList lines = c.lines;
    lines += {L("Nom Compte", "Alpha"), L("Nom Util", "ann"), L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@"),
              L("Nom Compte", "Beta"), L("Nom Util", "bob"), L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@")};
    Load(Lines(lines));
    ASSERT_EQ(Storage::Count(Table().UserCpte), 2);
    EXPECT_EQ(Table().UserCpte[0], "Alpha");
    EXPECT_EQ(Table().UserNameIn[1], "bob");
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(Table().PortIn[i] >= 1 && Table().PortIn[i] <= 65535) << Table().PortIn[i];
      EXPECT_TRUE(Table().PortOut[i] >= 1 && Table().PortOut[i] <= 65535) << Table().PortOut[i];
    }
    EXPECT_GE(app.HistMaxTaille, 100);
    EXPECT_TRUE(app.HistEncIndex >= 0 && app.HistEncIndex < app.EncodFich.size());
    const int volume = app.DefVolSon(-1, false);
    EXPECT_TRUE(volume >= 0 && volume <= 100) << volume;
    // The session windows stand on the screen, whatever place was stored.
    for (auto* w : std::initializer_list<platform::DesktopWindow*>{&Storage::DetailsWindow(), &Storage::SocketWindow()}) {
      EXPECT_GE(w->Left(), screen.left());
      EXPECT_LE(qint64(w->Left()) + w->Width(), screen.right() + 1);
      EXPECT_GE(w->Top(), screen.top());
      EXPECT_LE(qint64(w->Top()) + w->Height(), screen.bottom() + 1);
    }
    // Each column within what a column can take, so no sum of them overflows.
    const QStringList widths = Win().ListBoxMessages()->ColumnWidths().split(',');
    qint64 total = 0;
    for (const QString& w : widths) {
      EXPECT_TRUE(w.toInt() >= 0 && w.toInt() <= QWIDGETSIZE_MAX) << w.toStdString();
      total += w.toLongLong();
    }
    EXPECT_LE(total, std::numeric_limits<int>::max());
    if (c.shareLeft) EXPECT_EQ(widths.last(), "0") << "the fixed columns leave no room for the share";
    if (c.sharesAlike)
      for (const QString& w : widths) EXPECT_GT(w.toInt(), 0) << "no column loses its share";

    if (!c.rewrite) continue;
    app.PrefsSauver(false);
    const QByteArray once = ReadBack();
    Load(once);
    ASSERT_EQ(Storage::Count(Table().UserCpte), 2);
    app.PrefsSauver(false);
    EXPECT_EQ(ReadBack(), once);
  }
}

TEST_F(PrefsFile, AccountBlocksBecomeAccounts) {
  const QString sep = L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(2);  // the beta notice, declined
  platform::testing::ClearOpenedUrls();
  Load(Lines({
      L("Nom Compte", "Global"),  // before any block: counts for the first account
      L("Date Launch", "2025-03-07 14:05:09"),
      L("Port Email", "-1"), L("Port Smtp", "-5"), L("SSL Type", "2"), L("Smtp Mode", "0"),
      L("Signature Email", "a\tb"), sep,
      L("Nom Compte", "B"), L("Port Email", "12.7"), L("SSL Type", "3"), L("Smtp Mode", "2"),
      L("SSL Smtp Type", "7"), L("Inclure ds Relever", "False"),
      L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@ "),  // not exactly the value: appends nothing
      L("Nom Smtp Util", "mixed"), L("@##@ @##@ @##@ @##@ @##@", "@##@"),  // five groups: unknown key
      L("Code Createur Clef", "x"), sep,
      L("Nom Compte", "B"), L("Port Email", "0"), sep,
      L("Nom Compte", "dropped"),
  }));
  EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty());
  ASSERT_EQ(Storage::Count(Table().UserCpte), 3);
  EXPECT_EQ(Table().UserCpte[0], "Global");
  EXPECT_EQ(Table().PortIn[0], 110);
  EXPECT_EQ(Table().PortOut[0], 25);
  EXPECT_EQ(Table().SSLTypeIn[0], 1);
  EXPECT_EQ(Table().ModeSMTP[0], 0);
  EXPECT_EQ(Table().SignaturEm[0], "a\nb");
  // The second block held on across the refused separator and took the later lines.
  EXPECT_EQ(Table().UserCpte[1], "B");
  EXPECT_EQ(Table().PortIn[1], 12);
  EXPECT_EQ(Table().SSLTypeIn[1], 3);
  EXPECT_EQ(Table().ModeSMTP[1], 1);
  EXPECT_EQ(Table().SSLTypeOut[1], 1);
  EXPECT_FALSE(Table().Include[1]);
  EXPECT_EQ(Table().UserNameOut[1], "mixed");
  // A block reset to the initial values: a missing line keeps them; two equal names stay.
  EXPECT_EQ(Table().UserCpte[2], "B");
  EXPECT_TRUE(Table().UserNameOut[2].isEmpty());
  EXPECT_TRUE(Table().Include[2]);
  EXPECT_EQ(Table().PortIn[2], 110) << "port 0 is no port";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Table().UserPassIn[i].isEmpty());
    EXPECT_EQ(Table().NbMessage[i], -1);
  }
}

TEST_F(PrefsFile, LinesWithoutAnyAcceptedSeparatorMakeTheDefaultAccount) {
  EXPECT_TRUE(Load(Lines({L("Nom Compte", "Solo"), L("Port Email", "995"),
                          L("@##@ @##@ @##@ @##@ @##@ @##@", "")})));
  ASSERT_EQ(Storage::Count(Table().UserCpte), 1);
  EXPECT_EQ(Table().UserCpte[0], "Solo");
  EXPECT_EQ(Table().PortIn[0], 995);
}

TEST_F(PrefsFile, BetaNoticeOnceAndTheKeyIsGoneAfterSaving) {
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Sorry, you used beta version of Kestrelgate and you should read this Web page.");
    EXPECT_EQ(r.actionCaption, "Open Web page");
    EXPECT_EQ(r.cancelCaption, "I don't care");
  });
  platform::testing::ClearOpenedUrls();
  Load(Lines({L("Code Createur Clef", "1"), L("Email Copie Moi", "True"), L("Code Createur Clef", "2")}));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(platform::testing::OpenedUrls().size(), 1);
  EXPECT_TRUE(app.EmCcMoi);
  app.PrefsSauver(false);
  EXPECT_FALSE(ReadBack().contains("Code Createur Clef"));
  EXPECT_TRUE(ReadBack().startsWith("Date Launch :@: 2025-03-07 14:05:09\n"));
  EXPECT_EQ(ReadBack().split('\n').value(2), "Afficher HelpTag :@: True");
}

TEST_F(PrefsFile, DamagedFilesLoadWhatTheyCanAndAreKeptAside) {
  const QByteArray sep = "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";
  struct {
    const char* what;
    QByteArray content;
    bool keepsAccount;
  } cases[] = {
      {"cut in the middle of a line", "Email Copie Moi :@: True\nNom Compte :@: Kept\n" + sep + "Hist Max Ta", true},
      {"garbage lines", "Email Copie Moi :@: True\n\x01\x02garbage\xff\xfe\nNom Compte :@: Kept\n" + sep, true},
      {"invalid text in a value", "Email Copie Moi :@: Tr\xffue\nNom Compte :@: Ke\xc3pt\n" + sep, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(FilePath() + ".bak");
    EXPECT_FALSE(Load(c.content));
    EXPECT_TRUE(app.EmCcMoi);
    ASSERT_EQ(Storage::Count(Table().UserCpte), 1);
    EXPECT_EQ(Table().UserCpte[0], "Kept");
    EXPECT_EQ(ReadBack(FilePath() + ".bak"), c.content);
    app.PrefsSauver(false);
    EXPECT_EQ(ReadBack(FilePath() + ".bak"), c.content) << "the backup survives the save";
    EXPECT_TRUE(ReadBack().endsWith(sep));
  }
  // A file as the program writes it needs no backup.
  QFile::remove(FilePath() + ".bak");
  Load(Lines({L("Email Copie Moi", "True"), L("Nom Compte", "Kept"), L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@")}));
  EXPECT_FALSE(QFile::exists(FilePath() + ".bak"));
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// Changes that keep every line's shape but would cost accounts at the rewrite.
TEST_F(PrefsFile, LinesOfTheRightShapeThatLoseAccountsKeepACopy) {
  const QString sep = L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@");
  const QStringList good = {L("Email Copie Moi", "True"), L("Nom Compte", "A"), L("Nom Util", "a"), sep,
                            L("Nom Compte", "B"),          L("Nom Util", "b"),   sep,
                            L("Nom Compte", "C"),          L("Nom Util", "c"),   sep};
  struct {
    const char* what;
    std::function<void(QStringList&)> change;
  } cases[] = {
      {"a separator with another value", [&](QStringList& l) { l[6] = L("@##@ @##@ @##@ @##@ @##@ @##@", "@#@"); }},
      {"a separator line deleted", [](QStringList& l) { l.removeAt(6); }},
      {"a key with one wrong letter", [](QStringList& l) { l[4] = L("Nom Compto", "B"); }},
      {"an unknown global key", [](QStringList& l) { l[0] = L("Email Copie Moy", "True"); }},
      {"a key twice in one account", [](QStringList& l) { l.insert(5, L("Nom Compte", "B2")); }},
      {"account lines after the last separator", [](QStringList& l) { l.append(L("Nom Compte", "D")); }},
  };
  Load(Lines(good));
  EXPECT_FALSE(QFile::exists(FilePath() + ".bak"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList lines = good;
    c.change(lines);
    QFile::remove(FilePath() + ".bak");
    Load(Lines(lines));
    EXPECT_EQ(ReadBack(FilePath() + ".bak"), Lines(lines));
    app.PrefsSauver(false);
    EXPECT_EQ(ReadBack(FilePath() + ".bak"), Lines(lines)) << "the copy survives the rewrite";
  }
}

TEST_F(PrefsFile, UnreadableFileIsReportedAndMovedAsideBeforeTheSave) {
  // A folder in the file's place cannot be read as a file.
  QDir().mkpath(FilePath());
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nPrefsCharger, problem while reading file!");
  });
  ClearAccounts();
  EXPECT_TRUE(app.PrefsCharger());
  EXPECT_EQ(platform::testing::BeepCount(), 3);
  app.PrefsSauver(false);
  EXPECT_TRUE(QFileInfo(FilePath() + ".bak").isDir());
  EXPECT_TRUE(ReadBack().startsWith("Date Launch"));
}

// Anything but a file in the preferences file's place is refused as a folder is, at once
// (a FIFO is not waited on, a device not read): the read is reported, and the save sets
// a FIFO or a socket aside before it writes. A device is never written over, whoever runs
// the program: the save through a link to one is refused and reported.
TEST_F(PrefsFile, WhatIsNoFileIsRefusedAtOnceAndNeverWrittenOver) {
  for (const kgtest::NotAFile kind : {kgtest::NotAFile::Fifo, kgtest::NotAFile::Socket, kgtest::NotAFile::LinkToDevZero}) {
    SCOPED_TRACE(kgtest::Describe(kind));
    QFile::remove(FilePath() + ".bak");
    kgtest::MakeNotAFile(kind, FilePath());
    platform::testing::ResetBeepCount();
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_EQ(r.message, "Error ! Please contact the authors.\nPrefsCharger, problem while reading file!");
    });
    ClearAccounts();
    ::alarm(20);  // should the read wait on the FIFO, the test ends here rather than hang
    app.PrefsCharger();
    ::alarm(0);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(platform::testing::BeepCount(), 3);
    if (kind == kgtest::NotAFile::LinkToDevZero) {
      dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
        EXPECT_TRUE(r.message.startsWith("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"))
            << r.message.toStdString();
      });
      EXPECT_FALSE(app.PrefsSauver(false));
      EXPECT_EQ(dialogs.pending(), 0);
      struct stat device {};
      ASSERT_EQ(::stat(QFile::encodeName(FilePath()).constData(), &device), 0);
      EXPECT_EQ(device.st_mode & S_IFMT, S_IFCHR) << "the link still leads to the device";
    } else {
      EXPECT_TRUE(app.PrefsSauver(false));
      EXPECT_TRUE(ReadBack().startsWith("Date Launch"));
      struct stat aside {};
      ASSERT_EQ(::lstat(QFile::encodeName(FilePath() + ".bak").constData(), &aside), 0);
      EXPECT_EQ(aside.st_mode & S_IFMT, kind == kgtest::NotAFile::Fifo ? S_IFIFO : S_IFSOCK);
    }
    QFile::remove(FilePath());
  }
}

TEST_F(PrefsFile, SaveFailuresAreReported) {
  ClearAccounts();
  app.PrefsCharger();
  struct {
    const char* what;
    std::function<void()> breakIt;
  } cases[] = {
      {"the file cannot be created", [this] { QDir().mkpath(FilePath()); }},
      {"the folder is gone", [this] { QDir(folder).removeRecursively(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt();
    platform::testing::ResetBeepCount();
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.startsWith("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"))
          << r.message.toStdString();
    });
    app.PrefsSauver(true);
    EXPECT_EQ(platform::testing::BeepCount(), 3);
    EXPECT_EQ(dialogs.pending(), 0);
  }
}

// A full disk: a file that cannot be written whole leaves the old one, and says so.
TEST_F(PrefsFile, ASaveThatCannotBeWrittenWholeKeepsTheOldFile) {
  WriteFile(Lines({L("Hist Max Taille", "350"), L("Nom Compte", "Old"), L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@")}));
  const QByteArray before = ReadBack();
  ClearAccounts();
  app.PrefsCharger();
  {
    kgtest::FileSizeLimit limit(600);
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.startsWith("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"))
          << r.message.toStdString();
    });
    EXPECT_FALSE(app.PrefsSauver(true));
    EXPECT_EQ(dialogs.pending(), 0);
  }
  EXPECT_EQ(platform::testing::BeepCount(), 3);
  EXPECT_EQ(ReadBack(), before);
  for (const QString& f : QDir(folder).entryList(QDir::Files))
    EXPECT_FALSE(f.startsWith(Storage::kPrefsFileName + ".") && !f.endsWith(".bak")) << "left behind: " << f.toStdString();
}

// A link in the file's place: the file it leads to is rewritten, the link stays.
TEST_F(PrefsFile, ALinkAsThePreferencesFileIsKeptAndItsTargetWritten) {
  const QString target = kgtest::WriteFile(kgtest::TempHome() + "/elsewhere/real prefs.txt",
                                           Lines({L("Hist Max Taille", "350")}));
  QFile::remove(FilePath());
  ASSERT_TRUE(QFile::link(target, FilePath()));
  ClearAccounts();
  app.PrefsCharger();
  EXPECT_EQ(app.HistMaxTaille, 350);
  app.HistMaxTaille = 420;
  ASSERT_TRUE(app.PrefsSauver(true));
  EXPECT_TRUE(QFileInfo(FilePath()).isSymLink());
  EXPECT_EQ(QFileInfo(FilePath()).symLinkTarget(), target);
  const QByteArray written = ReadBack(target);
  EXPECT_TRUE(written.startsWith("Date Launch :@: ")) << written.toStdString();
  EXPECT_TRUE(written.contains("\nHist Max Taille :@: 420\n"));
  QFile::remove(FilePath());
}

TEST_F(PrefsFile, NoValueCanBreakItsLine) {
  ClearAccounts();
  app.PrefsCharger();
  app.MailAppPath = QStringLiteral("/bin/mail\nInjected Key :@: x");
  Table().SignaturEm[0] = QStringLiteral("a\r\nb\rc\nd");
  Table().UserCpte[0] = QStringLiteral("name\r\nUtiliser Trousseau d'acces :@: False");
  app.PrefsSauver(false);
  const QList<QByteArray> lines = ReadBack().split('\n');
  EXPECT_TRUE(lines.contains("Path Mail App :@: /bin/mailInjected Key :@: x"));
  EXPECT_TRUE(lines.contains("Signature Email :@: a\tb\tc\td"));
  EXPECT_FALSE(lines.contains("Utiliser Trousseau d'acces :@: False"));
  Load(ReadBack());
  EXPECT_EQ(Table().SignaturEm[0], "a\nb\nc\nd");
  EXPECT_TRUE(app.UtilTroussAcces);
}

}  // namespace

namespace {

// Files made of known keys with hostile values and junk: the reader takes what it can,
// never breaks, and what it writes then reads back into the same file.
TEST_F(PrefsFile, HostileFilesLoadAndTheirRewriteIsStable) {
  QStringList keys = {"Date Launch", "Volume Sonore", "Fenetre WinMain", "Fenetre WinLog", "Separator",
                      "TabPanel Mess-Filtr", "Hist Max Taille", "Encodage Hist", "Larg Colonnes Liste Mess",
                      "Tri ListeMess Col et Dir apres Rel", "Taille Texte Liste", "Fenetre Details",
                      "Utiliser Trousseau d'acces", "TousLesCptes", "TousLesMdPs", "Nom Compte", "Port Email",
                      "Port Smtp", "SSL Type", "Smtp Mode", "Signature Email", "Relever Auto", "Delai Tempo",
                      "@##@ @##@ @##@ @##@ @##@ @##@"};
  const QStringList values = {"", "True", "-1", "70000", "2147483648", "99999999999999999999", "-2147483648",
                              "1,2", ",,,,", "a :@: b", "\t", "é§", "0,68,500,300", "2025-13-40 25:61:61",
                              "@##@", "1e308", "-0.5", "65535", "65536"};
  std::mt19937 random(20250307);
  auto pick = [&](const QStringList& from) { return from[int(random() % from.size())]; };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    QByteArray content;
    const int lines = int(random() % 40);
    for (int i = 0; i < lines; ++i) {
      switch (random() % 8) {
        case 0: content += QByteArray::number(quint64(random()), 16) + "\xff\x00\x01" + '\n'; break;
        case 1: content += '\n'; break;
        default: content += L(pick(keys), pick(values)).toUtf8() + '\n';
      }
    }
    if (random() % 4 == 0) content.chop(1);
    Load(content);
    ASSERT_GE(Storage::Count(Table().UserCpte), 1);
    EXPECT_EQ(Storage::Count(Table().UserPassOut), Storage::Count(Table().UserCpte));
    app.PrefsSauver(false);
    Load(ReadBack());
    const QByteArray once = ReadBack();
    app.PrefsSauver(false);
    EXPECT_EQ(ReadBack(), once);
    QFile::remove(FilePath() + ".bak");
  }
}

// Lines kept as they were read count against what the read takes. A file at its limit,
// whose rewrite adds the keys it lacked, leaves out those that no longer fit, keeps them
// in a copy beside it and says so once; the file written reads back whole, every account
// there. When what the program holds does not fit by itself, the file stays as it was and
// all of it goes into the copy.
TEST_F(PrefsFile, AFileAtTheReadsLimitIsWrittenSoThatItReadsBackWhole) {
  const qsizetype limit = PrefsText::kMaxFileBytes;
  const QString sep = L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@");
  constexpr int kAccounts = 300;
  QStringList lines{L("Utiliser Trousseau d'acces", "False")};
  for (int i = 0; i < kAccounts; ++i) lines << L("Nom Compte", QStringLiteral("Account %1").arg(i)) << sep;
  const QByteArray base = Lines(lines);
  // Set-aside lines with more fields than any the program writes (kept as read), or a
  // set-aside places line, of `bytes` bytes.
  const auto asidePair = [](qsizetype bytes) {
    const QByteArray passwords = "TousLesMdPs ecartes :@: z\n";
    const QByteArray head = "TousLesCptes ecartes :@: " + QByteArray(70000, '\t');
    return head + QByteArray(bytes - head.size() - 1 - passwords.size(), 'k') + '\n' + passwords;
  };
  const auto setAsideLine = [](qsizetype bytes) {
    const QByteArray head = "Places Trousseau ecartees :@: ";
    return head + QByteArray(bytes - head.size() - 1, '9') + '\n';
  };
  const qsizetype room = limit - base.size();
  const struct {
    const char* what;
    QByteArray aside, setAside;
    bool asideOut, setAsideOut;
  } cases[] = {
      {"set-aside lines fill the file to the limit", asidePair(room), {}, true, false},
      {"a set-aside places line fills it", {}, setAsideLine(room), false, true},
      {"both, the first fits in what the rewrite leaves", asidePair(1024 * 1024), setAsideLine(room - 1024 * 1024), false,
       true},
      {"both fit", asidePair(80000), setAsideLine(1000), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& f : QDir(folder).entryList({Storage::kPrefsFileName + ".*"})) QFile::remove(folder + "/" + f);
    const QByteArray file = base + c.aside + c.setAside;
    if (c.asideOut || c.setAsideOut) ASSERT_EQ(file.size(), limit);
    Load(file);
    ASSERT_EQ(Storage::Count(Table().UserCpte), kAccounts);
    const QByteArray out = (c.asideOut ? c.aside : QByteArray()) + (c.setAsideOut ? c.setAside : QByteArray());
    {
      kgtest::ScriptedDialogs dialogs;
      if (!out.isEmpty())
        dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
          EXPECT_TRUE(r.message.contains(Storage::kPrefsFileName + ".rest")) << r.message.toStdString();
        });
      EXPECT_TRUE(app.PrefsSauver(false));
      EXPECT_TRUE(app.PrefsSauver(false));
      EXPECT_EQ(dialogs.pending(), 0);
      EXPECT_EQ(dialogs.seen().size(), out.isEmpty() ? 0u : 1u) << "said once";
    }
    const QByteArray saved = ReadBack();
    EXPECT_LE(saved.size(), limit);
    EXPECT_EQ(saved.contains("TousLesCptes ecartes"), !c.aside.isEmpty() && !c.asideOut);
    EXPECT_EQ(saved.contains("Places Trousseau ecartees"), !c.setAside.isEmpty() && !c.setAsideOut);
    EXPECT_EQ(ReadBack(FilePath() + ".rest"), out) << "what was left out, beside it";
    Load(saved);
    ASSERT_EQ(Storage::Count(Table().UserCpte), kAccounts) << "every account read again";
    EXPECT_EQ(Table().UserCpte.last(), QStringLiteral("Account %1").arg(kAccounts - 1));
    EXPECT_FALSE(QFile::exists(FilePath() + ".bak"));
  }

  // Accounts whose own values fill the file: the rewrite cannot fit them.
  for (const QString& f : QDir(folder).entryList({Storage::kPrefsFileName + ".*"})) QFile::remove(folder + "/" + f);
  const QByteArray head = Lines({L("Nom Compte", "Big")}) + "Signature Email :@: ";
  const QByteArray full = head + QByteArray(limit - head.size() - 1 - (sep.size() + 1), 's') + '\n' + Lines({sep});
  ASSERT_EQ(full.size(), limit);
  Load(full);
  ASSERT_EQ(Storage::Count(Table().UserCpte), 1);
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.contains(Storage::kPrefsFileName + ".rest")) << r.message.toStdString();
    });
    EXPECT_FALSE(app.PrefsSauver(false));
    EXPECT_EQ(dialogs.pending(), 0);
  }
  EXPECT_EQ(ReadBack(), full) << "the file stays as it was";
  const QByteArray kept = ReadBack(FilePath() + ".rest");
  EXPECT_GT(kept.size(), limit);
  EXPECT_TRUE(kept.startsWith("Date Launch :@: ")) << "the whole rewrite";
  EXPECT_TRUE(kept.contains("Nom Compte :@: Big\n"));
  Load(ReadBack());
  EXPECT_EQ(Table().UserCpte, QStringList{"Big"});
}

// The account table holds 1,000 accounts: a file with more is read to the 1,000th and no
// further; the file as it was (the others and their stored passwords) is kept in a copy
// beside it, said at the end of start-up; the save writes the 1,000.
TEST_F(PrefsFile, AccountsPastWhatTheTableHoldsAreNotReadAndTheFileIsKeptBesideIt) {
  const QString sep = L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@");
  for (const int count : {Storage::kMaxAccounts, Storage::kMaxAccounts + 3}) {
    SCOPED_TRACE(count);
    for (const QString& f : QDir(folder).entryList({Storage::kPrefsFileName + ".*"})) QFile::remove(folder + "/" + f);
    QStringList lines{L("Utiliser Trousseau d'acces", "False")};
    for (int i = 0; i < count; ++i) lines << L("Nom Compte", QStringLiteral("A%1").arg(i)) << L("Nom Util", QStringLiteral("u%1").arg(i)) << sep;
    // Past the accounts: not read either.
    lines << L("Email Copie Moi", "True");
    const QByteArray file = Lines(lines);
    const bool past = count > Storage::kMaxAccounts;
    Load(file);
    ASSERT_EQ(Storage::Count(Table().UserCpte), Storage::kMaxAccounts);
    EXPECT_EQ(Table().UserCpte.last(), "A999");
    EXPECT_EQ(Table().UserNameIn.last(), "u999");
    EXPECT_EQ(app.EmCcMoi, !past);
    EXPECT_EQ(ReadBack(FilePath() + ".rest"), past ? file : QByteArray());
    ASSERT_EQ(Storage::PrefsNotices().size(), past ? 1 : 0);
    if (past) EXPECT_TRUE(Storage::PrefsNotices().first().contains(Storage::kPrefsFileName + ".rest"));
    EXPECT_FALSE(QFile::exists(FilePath() + ".bak"));
    EXPECT_EQ(Storage::StartNotices(), QStringList()) << "no account lacks a password";
    app.PrefsSauver(false);
    Load(ReadBack());
    EXPECT_EQ(Storage::Count(Table().UserCpte), Storage::kMaxAccounts);
    EXPECT_TRUE(Storage::PrefsNotices().isEmpty()) << "said once";
  }
}

}  // namespace

namespace {

// What the program holds makes a file of exactly what the read takes: it is written, and
// the next start reads it whole. One byte more, and the file stays as it was, the rewrite
// kept beside it; a later save replaces that copy rather than add another. A file one
// byte past what the read takes is not read: it is said, and kept before the save.
TEST_F(PrefsFile, ARewriteOfExactlyWhatTheReadTakesIsWrittenAndReadBackWhole) {
  const qsizetype limit = PrefsText::kMaxFileBytes;
  const QString sep = L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@");
  Load(Lines({L("Utiliser Trousseau d'acces", "False"), L("Nom Compte", "Big"), L("Signature Email", "s"), sep}));
  ASSERT_TRUE(app.PrefsSauver(false));
  const qsizetype small = ReadBack().size();
  const auto copies = [&] { return QDir(folder).entryList({Storage::kPrefsFileName + ".*"}); };

  Table().SignaturEm[0] = QString(1 + limit - small, 's');
  ASSERT_TRUE(app.PrefsSauver(false));
  const QByteArray exact = ReadBack();
  ASSERT_EQ(exact.size(), limit);
  EXPECT_EQ(copies(), QStringList());
  Load(exact);
  ASSERT_EQ(Table().UserCpte, QStringList{"Big"});
  EXPECT_EQ(Table().SignaturEm[0].size(), 1 + limit - small) << "read back whole";
  EXPECT_FALSE(QFile::exists(FilePath() + ".bak"));

  // One byte over, at two quits of two runs (their launch dates differ).
  for (const int run : {1, 2}) {
    SCOPED_TRACE(run);
    app.DateDuJour = app.DateDuJour.addSecs(1);
    Load(exact);
    Table().SignaturEm[0] += QLatin1Char('s');
    {
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
        EXPECT_TRUE(r.message.contains(Storage::kPrefsFileName + ".rest")) << r.message.toStdString();
      });
      EXPECT_FALSE(app.PrefsSauver(false));
      EXPECT_EQ(dialogs.pending(), 0);
    }
    EXPECT_EQ(ReadBack(), exact) << "the file stays as it was";
    EXPECT_EQ(copies(), QStringList{Storage::kPrefsFileName + ".rest"}) << "one copy beside it";
    const QByteArray kept = ReadBack(FilePath() + ".rest");
    EXPECT_EQ(kept.size(), limit + 1);
    EXPECT_TRUE(kept.startsWith("Date Launch :@: " + PrefsText::SqlDateTime(app.DateDuJour).toUtf8())) << "this run's";
  }

  // A copy of the same size that is no rewrite of the program's is never written over.
  QFile::remove(FilePath() + ".rest");
  QByteArray readCopy = exact;
  readCopy[0] = 'X';
  {
    QFile f(FilePath() + ".rest");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(readCopy + "y");
  }
  app.DateDuJour = app.DateDuJour.addSecs(1);
  Load(exact);
  Table().SignaturEm[0] += QLatin1Char('s');
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1);
    EXPECT_FALSE(app.PrefsSauver(false));
  }
  EXPECT_EQ(ReadBack(FilePath() + ".rest"), readCopy + "y");
  EXPECT_EQ(ReadBack(FilePath() + ".rest2").size(), limit + 1);

  // A file one byte past what the read takes.
  for (const QString& f : copies()) QFile::remove(folder + "/" + f);
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.contains("PrefsCharger")) << r.message.toStdString();
    });
    Load(exact + "\n");
    EXPECT_EQ(dialogs.pending(), 0);
  }
  EXPECT_NE(Table().UserCpte, QStringList{"Big"}) << "not read";
  EXPECT_TRUE(app.PrefsSauver(false));
  EXPECT_EQ(ReadBack(FilePath() + ".bak"), exact + "\n") << "kept before the save";
}

}  // namespace
