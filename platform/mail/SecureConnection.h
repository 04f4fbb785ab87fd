#pragma once
// TLS settings shared by the mail sockets. Certificates and host names are always
// verified. The stored connection-type codes only choose the lowest protocol accepted:
//
//   code 1, 3, 4, 5 (and any other value)   TLS 1.2 or later
//   code 6                                  TLS 1.3 or later
//
// Older protocol versions are never offered, whatever code an account holds.

#include <QByteArray>
#include <QAbstractSocket>
#include <QSslConfiguration>

namespace platform {

QSsl::SslProtocol TlsProtocolForConnectionType(int connectionType);

// Peer verification on, the protocol floor of the code, the system's authorities plus
// those trusted for tests.
QSslConfiguration SecureConfiguration(int connectionType);

// The code of platform/mail/MailErrors.h for a socket failure before or during the start of
// a connection; with tls, a connection closed by the server means a failed handshake.
int MailErrorForSocketError(QAbstractSocket::SocketError error, bool tls);

// Closes a mail socket's connection and lets it go without an event. It is deleted later,
// not with its owner: this may run inside one of its own signals. With reset, the bytes
// still in the kernel's queue are thrown away and the peer sees a reset: a session given
// up must not go on reaching the server.
void DiscardSocket(QAbstractSocket*& socket, QObject* owner, bool reset = false);

// A descriptor of our own on the socket's TCP connection (the one under TLS too), or -1
// when it has none. Qt closes its descriptor before it reports that the peer closed, yet
// what the kernel still held at that instant is what tells whether all had gone out:
// held, the connection stays measurable until it is released.
int HoldConnection(const QAbstractSocket* socket);
// Closes a held descriptor (then -1); with reset, a connection whose last descriptor this
// was ends with a reset, as in DiscardSocket.
void ReleaseConnection(int& held, bool reset);

// The bytes handed to the kernel on a held connection that the peer has not yet
// acknowledged, or -1 when none is held.
qint64 UnacknowledgedBytes(int held);
// Of those, the bytes the kernel has not yet sent at all, or -1 when none is held. The
// peer may have read bytes sent yet unacknowledged: its acknowledgement may be delayed,
// and a reset it sends meanwhile never brings it.
qint64 UnsentBytes(int held);
// Whether the kernel has the peer's end of a held connection (a close or a reset), or
// bytes from it that Qt has not read yet.
bool PeerEndedOrSpoke(int held);

// A readable text for the failures of a TLS handshake.
QString CertificateErrorsText(const QList<QSslError>& errors);

namespace testing {
// Trusts one more certificate authority (PEM) for the connections made afterwards. Only
// with the test seams enabled: the program itself never widens the trust. False when
// the seams are off or the text holds no certificate.
bool TrustCertificateAuthority(const QByteArray& pem);
void ForgetTrustedAuthorities();
}  // namespace testing

}  // namespace platform
