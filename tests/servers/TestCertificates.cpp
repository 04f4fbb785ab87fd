/*
 * Runs openssl three times to make a self-signed authority, a key and request for localhost, and
 * the server certificate the authority signs from that request. get() keeps the one result,
 * failure included, so a caller checks ok before using the paths. TrustForTests() goes through
 * get() too, then passes the authority's PEM text to the platform.
 */
#include "tests/servers/TestCertificates.h"

#include "platform/mail/SecureConnection.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kgtest {

namespace {

// False when openssl cannot be started, runs past 30 s, crashes or exits with a code other than 0;
// error is written only then.
bool runOpenssl(const QStringList& args, QString& error) {
  QProcess p;
  // openssl explains its failures on stderr; merged, that text reaches the message built from
  // readAll().
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("openssl"), args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error = QStringLiteral("openssl %1 failed: %2").arg(args.value(0), QString::fromLocal8Bit(p.readAll()));
    return false;
  }
  return true;
}

TestCertificates make() {
  // Static because QTemporaryDir deletes its folder when destroyed: a plain local would take the
  // files away on return, leaving dead paths.
  static QTemporaryDir dir;
  TestCertificates c;
  const QString d = dir.path() + QLatin1Char('/');
  c.caFile = d + QStringLiteral("ca.pem");
  c.certFile = d + QStringLiteral("server.pem");
  c.keyFile = d + QStringLiteral("server.key");
  const QString caKey = d + QStringLiteral("ca.key"), csr = d + QStringLiteral("server.csr"),
                ext = d + QStringLiteral("server.ext");
  QFile extFile(ext);
  if (!extFile.open(QIODevice::WriteOnly)) {
    c.error = QStringLiteral("cannot write ") + ext;
    return c;
  }
  extFile.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth,clientAuth\n");
  // Closing flushes the text to disk before openssl, a separate process, reads it.
  extFile.close();
  // Shared by both req calls; -nodes leaves the keys unencrypted, so nothing asks for a
  // passphrase.
  const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  // The order matters, as the last step reads what the first two wrote; || stops at the first
  // failure and keeps its error.
  if (!runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                      QStringList{QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), c.caFile, QStringLiteral("-days"),
                                  QStringLiteral("3"), QStringLiteral("-subj"), QStringLiteral("/CN=Kestrelgate Test CA")},
                  c.error) ||
      !runOpenssl(QStringList{QStringLiteral("req")} + ec +
                      QStringList{QStringLiteral("-keyout"), c.keyFile, QStringLiteral("-out"), csr, QStringLiteral("-subj"),
                                  QStringLiteral("/CN=localhost")},
                  c.error) ||
      !runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"), c.caFile,
                   QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), c.certFile,
                   QStringLiteral("-days"), QStringLiteral("3"), QStringLiteral("-extfile"), ext},
                  c.error)) {
    return c;
  }
  QFile ca(c.caFile);
  if (ca.open(QIODevice::ReadOnly)) c.caPem = ca.readAll();
  // Readable by the servers' own users (dovecot drops its privileges).
  for (const QString& f : {c.caFile, c.certFile, c.keyFile}) {
    QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  // QTemporaryDir makes its folder for the owner alone; other users need the execute bit here to
  // reach the files inside.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  c.ok = !c.caPem.isEmpty();
  if (!c.ok) c.error = QStringLiteral("no CA certificate written");
  return c;
}

}  // namespace

const TestCertificates& TestCertificates::get() {
  static const TestCertificates c = make();
  return c;
}

bool TestCertificates::TrustForTests() {
  const TestCertificates& c = get();
  return c.ok && platform::testing::TrustCertificateAuthority(c.caPem);
}

}  // namespace kgtest
