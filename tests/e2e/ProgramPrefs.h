#pragma once
// Preferences files as the program writes them, for tests and benchmarks that run the
// program itself: a file a bare run left, with settings changed and accounts added.

#include "common/FnctsCoDec.h"
#include "common/Settings.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <utility>

namespace kgtest {

// One account of the preferences file.
struct ProgramAccount {
  QByteArray name, email, user, password;
  quint16 port = 0;
  bool tls = false;
  QByteArray server = "localhost";
  // Its outgoing server: plain SMTP, no login.
  QByteArray smtpServer = "smtp.kg.test";
  quint16 smtpPort = 25;
};

// The bootstrap file with these global settings and these accounts (passwords in the
// file, scrambled as the program does).
inline QByteArray WithAccounts(const QByteArray& base, const QList<std::pair<QByteArray, QByteArray>>& settings,
                               const QList<ProgramAccount>& accounts, bool passwordsInFile = true) {
  QByteArray out;
  for (QByteArray line : base.split('\n')) {
    if (line.isEmpty()) continue;
    const QByteArray key = line.left(line.indexOf(" :@: "));
    for (const auto& [k, v] : settings)
      if (key == k) line = k + " :@: " + v;
    // The bare account block and password lines give way to ours.
    static const QList<QByteArray> accountKeys = {
        "Nom Compte",    "Adr Email",         "Nom Util",      "Passe Crypt",    "Nom Serveur",
        "Port Email",    "Secure SL",         "SSL Type",      "Inclure ds Relever", "Nom Smtp Util",
        "Nom Smtp Serveur", "Port Smtp",      "Secure Smtp SL", "SSL Smtp Type", "Smtp Mode",
        "Smtp Authentification", "Signature Email", "@##@ @##@ @##@ @##@ @##@ @##@", "TousLesCptes", "TousLesMdPs"};
    if (accountKeys.contains(key)) continue;
    out += line + '\n';
  }
  // The writer puts the password lines before the account blocks.
  QStringList logins, passwords;
  QByteArray blocks;
  for (const ProgramAccount& a : accounts) {
    blocks += "Nom Compte :@: " + a.name + "\nAdr Email :@: " + a.email + "\nNom Util :@: " + a.user +
              "\nPasse Crypt :@: False\nNom Serveur :@: " + a.server + "\nPort Email :@: " + QByteArray::number(a.port) +
              "\nSecure SL :@: " + (a.tls ? "True" : "False") +
              "\nSSL Type :@: 1\nInclure ds Relever :@: True\nNom Smtp Util :@: " + a.user + "\nNom Smtp Serveur :@: " +
              a.smtpServer + "\nPort Smtp :@: " + QByteArray::number(a.smtpPort) +
              "\nSecure Smtp SL :@: False\nSSL Smtp Type :@: 1\n"
              "Smtp Mode :@: 1\nSmtp Authentification :@: False\nSignature Email :@: \n"
              "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";
    logins << QString::fromUtf8(a.user + "§" + a.server) << QString::fromUtf8(a.user + "§" + a.smtpServer);
    passwords << Fncts::CoDec(QString::fromUtf8(a.password), Settings::CoDecDefaultKey, true, 1)
              << Fncts::CoDec(QStringLiteral("smtp-pw"), Settings::CoDecDefaultKey, true, 1);
  }
  if (passwordsInFile)
    out += "TousLesCptes :@: " + logins.join(QLatin1Char('\t')).toUtf8() + "\nTousLesMdPs :@: " +
           passwords.join(QLatin1Char('\t')).toUtf8() + '\n';
  out += blocks;
  return out;
}

// The settings a run of the program under test needs, with these accounts and the
// automatic fetch on or off; the program fills in the others. No help tags: a tooltip
// would be one more window on the display.
inline QByteArray SessionPrefs(const QList<ProgramAccount>& accounts, bool autoFetch) {
  const QByteArray base = QByteArray("Date Launch :@: 2025-01-01 10:00:00\nAuto Check Update :@: False\n"
                                     "Afficher HelpTag :@: False\nRelever Auto :@: ") +
                          (autoFetch ? "True" : "False") +
                          "\nPurger Auto :@: False\nVerifier Destinataires :@: False\n"
                          "Nbre Ligne a Charger :@: 20\nUtiliser Trousseau d'acces :@: False\n";
  return WithAccounts(base, {}, accounts);
}

}  // namespace kgtest
