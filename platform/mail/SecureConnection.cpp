/*
 * Builds the TLS settings for the mail sockets, and watches and ends their TCP connections beneath
 * Qt. HoldConnection duplicates a socket's descriptor, the three queries read the kernel's state
 * through the duplicate, and ReleaseConnection closes it. The kernel keeps a connection until its
 * last descriptor is closed, so a held one outlives DiscardSocket and has to be released as well.
 * The test authorities are one list shared by the whole process, read whenever a configuration is
 * made.
 */
#include "platform/mail/SecureConnection.h"

#include "platform/mail/MailErrors.h"
#include "platform/core/Testing.h"

#include <QSslCertificate>
#include <QStringList>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
// The tests that run the program itself name their own authority in
// KESTRELGATE_TEST_CA_FILE (a PEM file); nothing else widens the trust.
QList<QSslCertificate>& testAuthorities() {
  // The variable is read once, at the first call. A later change of it has no effect, and after
  // ForgetTrustedAuthorities its certificates do not come back.
  static QList<QSslCertificate> list = [] {
    const QString file = qEnvironmentVariable("KESTRELGATE_TEST_CA_FILE");
    return file.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(file, QSsl::Pem);
  }();
  return list;
}
}  // namespace

QSsl::SslProtocol TlsProtocolForConnectionType(int connectionType) {
  return connectionType == 6 ? QSsl::TlsV1_3OrLater : QSsl::TlsV1_2OrLater;
}

QSslConfiguration SecureConfiguration(int connectionType) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setProtocol(TlsProtocolForConnectionType(connectionType));
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!testAuthorities().isEmpty()) config.addCaCertificates(testAuthorities());
  return config;
}

int MailErrorForSocketError(QAbstractSocket::SocketError error, bool tls) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return MailError::ConnectionRefused;
    case QAbstractSocket::HostNotFoundError: return MailError::HostNotFound;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return MailError::TlsHandshakeFailed;
    case QAbstractSocket::RemoteHostClosedError: return tls ? MailError::TlsHandshakeFailed : MailError::ConnectionLost;
    default: return MailError::NetworkFailure;
  }
}

void DiscardSocket(QAbstractSocket*& socket, QObject* owner, bool reset) {
  if (!socket) return;
  // Detached before abort(), whose signals would otherwise still reach the owner.
  socket->disconnect(owner);
  // This has to precede abort(), which closes the descriptor the option is set on.
  if (reset && socket->socketDescriptor() != -1) {
    // Closed with a zero linger, the connection ends with a reset instead of the kernel
    // delivering what it still holds.
    const linger now{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  socket->abort();
  socket->setParent(nullptr);
  socket->deleteLater();
  socket = nullptr;
}

int HoldConnection(const QAbstractSocket* socket) {
  if (!socket || socket->socketDescriptor() == -1) return -1;
  return ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
}

void ReleaseConnection(int& held, bool reset) {
  if (held < 0) return;
  if (reset) {
    const linger now{1, 0};
    ::setsockopt(held, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  ::close(held);
  held = -1;
}

// SIOCOUTQ counts unsent bytes together with sent ones still awaiting an acknowledgement. With
// 1000 bytes handed over, 600 sent and 400 of those acknowledged, this gives 600 and UnsentBytes
// gives 400.
qint64 UnacknowledgedBytes(int held) {
  if (held < 0) return -1;
  int queued = 0;
  if (::ioctl(held, SIOCOUTQ, &queued) != 0) return -1;
  return queued;
}

qint64 UnsentBytes(int held) {
  if (held < 0) return -1;
  int unsent = 0;
  if (::ioctl(held, SIOCOUTQNSD, &unsent) != 0) return -1;
  return unsent;
}

bool PeerEndedOrSpoke(int held) {
  if (held < 0) return false;
  tcp_info info{};
  socklen_t size = sizeof info;
  // A close by the peer moves the state to CLOSE_WAIT and a reset moves it to CLOSE, so anything
  // but ESTABLISHED counts as ended. If the state cannot be read, unread bytes alone decide.
  if (::getsockopt(held, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state != TCP_ESTABLISHED) return true;
  int unread = 0;
  return ::ioctl(held, SIOCINQ, &unread) == 0 && unread > 0;
}

QString CertificateErrorsText(const QList<QSslError>& errors) {
  QStringList parts;
  for (const QSslError& e : errors) parts << e.errorString();
  parts.removeDuplicates();
  return parts.join(QStringLiteral("; "));
}

namespace testing {

bool TrustCertificateAuthority(const QByteArray& pem) {
  if (!Enabled()) return false;
  const QList<QSslCertificate> certs = QSslCertificate::fromData(pem, QSsl::Pem);
  if (certs.isEmpty()) return false;
  testAuthorities().append(certs);
  return true;
}

void ForgetTrustedAuthorities() { testAuthorities().clear(); }

}  // namespace testing

}  // namespace platform
