// The HTTP connection against a small server of our own on loopback: content whatever
// the status, redirects not followed, failures and the time-out as errors, and a server
// whose certificate cannot be verified refused.

#include "platform/system/URLConnection.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using platform::URLConnection;

namespace {

// Answers each request with what respond gives for its request line (nothing: the
// connection is left open with no answer).
class HttpServer {
public:
  // Takes ownership of the server passed in, so a test can hand over a TLS one and get the same
  // answering code.
  explicit HttpServer(QTcpServer* server = new QTcpServer) : server_(server) {
    // With no port given the system picks a free one, which url() then reads back.
    server_->listen(QHostAddress::LocalHost);
    // A QSslServer queues a socket here only once its handshake is done, so a refused handshake
    // leaves requests empty.
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
      while (QTcpSocket* s = server_->nextPendingConnection()) {
        // Shared with the lambda below because a request may arrive in several pieces; it lives as
        // long as the socket's connection to that lambda.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
          buffer->append(s->readAll());
          // The blank line ends the headers. Until it has come there is nothing to answer, and a
          // request body is not looked at.
          if (!buffer->contains("\r\n\r\n")) return;
          const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
          requests << QString::fromLatin1(line);
          const QByteArray answer = respond ? respond(line) : QByteArray();
          // Leaves the socket open with no reply, which is how a test makes a request hang.
          if (answer.isEmpty()) return;
          s->write(answer);
          // Closes after the bytes still waiting have been written, so the answer is not cut off.
          s->disconnectFromHost();
        });
      }
    });
  }
  QString url(const QString& scheme, const QString& path) const {
    return QString("%1://localhost:%2%3").arg(scheme).arg(server_->serverPort()).arg(path);
  }
  std::function<QByteArray(const QByteArray&)> respond;
  QStringList requests;

private:
  std::unique_ptr<QTcpServer> server_;
};

// Each line in extra must bring its own line end, since the blank line that closes the headers
// follows it directly. The length is taken from the body: "3.4.0\nnotes" is announced as 11.
QByteArray answer(int status, const char* reason, const QByteArray& body, const QByteArray& extra = {}) {
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// The optionals tell a callback that never came from one that brought a value, and events counts
// both kinds together, so a second report shows up as 2.
struct Outcome {
  std::optional<int> status;
  QByteArray content;
  QString url;
  std::optional<int> error;
  QString message;
  int events = 0;
};

// Both callbacks keep a reference to o, so it must stay in scope while the loop can still deliver
// a reply to c.
void listen(URLConnection& c, Outcome& o) {
  c.ContentReceived = [&o](const QString& url, int status, const QByteArray& content) {
    ++o.events;
    o.url = url;
    o.status = status;
    o.content = content;
  };
  c.Error = [&o](int number, const QString& message) {
    ++o.events;
    o.error = number;
    o.message = message;
  };
}

}  // namespace

TEST(URLConnection, RepliesArriveAsContentWhateverTheirStatus) {
  HttpServer server;
  server.respond = [](const QByteArray& line) {
    if (line.contains("/ok")) return answer(200, "OK", "3.4.0\nnotes");
    if (line.contains("/missing")) return answer(404, "Not Found", "<html>gone</html>");
    return answer(301, "Moved", "", "Location: /ok\r\n");
  };
  const std::tuple<const char*, int, QByteArray> cases[] = {
      {"/ok", 200, "3.4.0\nnotes"}, {"/missing", 404, "<html>gone</html>"}, {"/moved", 301, ""}};
  for (auto [path, status, content] : cases) {
    SCOPED_TRACE(path);
    URLConnection c;
    Outcome o;
    listen(c, o);
    // Mixed case on purpose: the last check of this test looks at how the method reached the
    // server.
    c.Send("Get", server.url("http", path), 10);
    ASSERT_TRUE(kgtest::WaitFor([&] { return o.events > 0; }));
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(o.content, content);
    EXPECT_EQ(o.url, server.url("http", path));
    EXPECT_FALSE(o.error.has_value());
    EXPECT_FALSE(c.IsWaiting());
  }
  // Following /moved would have asked for /ok a second time and made this 2.
  EXPECT_EQ(server.requests.filter("/ok").size(), 1) << "the redirect was not followed";
  EXPECT_TRUE(server.requests.first().startsWith("GET ")) << "the method goes out in capitals";
}

TEST(URLConnection, FailuresAndTheTimeOutArriveAsErrors) {
  // Nobody listens on a port just released.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  // Read before the close, as a closed server no longer reports its port.
  const quint16 closedPort = probe.serverPort();
  probe.close();
  {
    URLConnection c;
    Outcome o;
    listen(c, o);
    c.Send("GET", QString("http://localhost:%1/x").arg(closedPort), 10);
    ASSERT_TRUE(kgtest::WaitFor([&] { return o.events > 0; }));
    EXPECT_TRUE(o.error.has_value());
    EXPECT_NE(*o.error, 0);
    EXPECT_FALSE(o.message.isEmpty());
  }
  {
    // A body cut off after its status: no content.
    HttpServer cut;
    cut.respond = [](const QByteArray&) {
      // Announces 1000 bytes but sends 14 and closes, so the status line is good and the body is
      // short.
      return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nRelease Notes\n");
    };
    URLConnection c;
    Outcome o;
    listen(c, o);
    c.Send("GET", cut.url("http", "/cut"), 10);
    ASSERT_TRUE(kgtest::WaitFor([&] { return o.events > 0; }));
    EXPECT_TRUE(o.error.has_value());
    // The 200 did arrive, but it must not be reported without its whole body.
    EXPECT_FALSE(o.status.has_value());
  }
  {
    HttpServer silent;  // accepts and never answers
    URLConnection c;
    Outcome o;
    listen(c, o);
    // A shorter time-out than the 10 used elsewhere, as this request can end no other way.
    c.Send("GET", silent.url("http", "/slow"), 1);
    ASSERT_TRUE(kgtest::WaitFor([&] { return o.events > 0; }, 10000));
    EXPECT_EQ(o.error, URLConnection::TimeoutError);
    EXPECT_EQ(o.events, 1);
  }
}

// A reply past the limit is not read further, whether its length is announced or not.
TEST(URLConnection, AReplyPastItsLimitIsAnError) {
  HttpServer server;
  server.respond = [](const QByteArray& line) {
    // 4 << 20 is 4194304 bytes, far over the limit of 1000; the other paths get exactly 1000,
    // which must still pass.
    const QByteArray body(line.contains("/big") ? 4 << 20 : 1000, 'x');
    // With no Content-Length the body ends when the connection closes, so the excess can be
    // noticed only while reading.
    if (line.contains("/unannounced")) return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    return answer(200, "OK", body);
  };
  const std::tuple<const char*, bool> cases[] = {
      {"/limit", false}, {"/big", true}, {"/big/unannounced", true}, {"/unannounced", false}};
  for (auto [path, tooLarge] : cases) {
    SCOPED_TRACE(path);
    URLConnection c;
    c.MaxContentBytes = 1000;
    Outcome o;
    listen(c, o);
    c.Send("GET", server.url("http", path), 10);
    ASSERT_TRUE(kgtest::WaitFor([&] { return o.events > 0; }, 20000));
    if (tooLarge) {
      EXPECT_EQ(o.error, URLConnection::TooLargeError);
      EXPECT_FALSE(o.status.has_value());
    } else {
      EXPECT_EQ(o.status, 200);
      EXPECT_EQ(o.content.size(), 1000);
    }
    // Gives a second callback time to come, such as an error after the content or a repeated
    // error.
    kgtest::WaitFor([] { return false; }, 50);
    EXPECT_EQ(o.events, 1);
  }
}

TEST(URLConnection, ASecondRequestReplacesTheFirst) {
  HttpServer server;
  server.respond = [](const QByteArray& line) {
    // The first request gets no answer and stays open, so it is still pending when the second
    // replaces it.
    return line.contains("/second") ? answer(200, "OK", "second") : QByteArray();
  };
  URLConnection c;
  Outcome o;
  listen(c, o);
  c.Send("GET", server.url("http", "/first"), 10);
  c.Send("GET", server.url("http", "/second"), 10);
  ASSERT_TRUE(kgtest::WaitFor([&] { return o.events > 0; }));
  kgtest::WaitFor([] { return false; }, 100);
  // The replaced request must report nothing at all, neither content nor an error.
  EXPECT_EQ(o.events, 1);
  EXPECT_EQ(o.content, "second");
}

TEST(URLConnection, AServerWhoseCertificateCannotBeVerifiedIsRefused) {
  const QString openssl = QStandardPaths::findExecutable("openssl");
  if (openssl.isEmpty() || !QSslSocket::supportsSsl()) GTEST_SKIP() << "no openssl to make a certificate";
  QTemporaryDir dir;
  QProcess make;
  // Makes a self-signed certificate for localhost, the same name the URL uses, so the refusal
  // comes from the missing trusted issuer and not from a wrong name. The key is left without a
  // passphrase because it is loaded below without one.
  make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                       "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
  ASSERT_TRUE(make.waitForFinished(30000));
  ASSERT_EQ(make.exitCode(), 0);
  QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
  ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
  auto* tls = new QSslServer;
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(QSslCertificate(certFile.readAll()));
  // The algorithm named here has to match the rsa key made above.
  config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
  tls->setSslConfiguration(config);
  HttpServer server(tls);
  // If the connection were accepted, this would arrive as a status of 200 and fail the checks
  // below.
  server.respond = [](const QByteArray&) { return answer(200, "OK", "must not arrive"); };

  URLConnection c;
  Outcome o;
  listen(c, o);
  c.Send("GET", server.url("https", "/version"), 10);
  ASSERT_TRUE(kgtest::WaitFor([&] { return o.events > 0; }, 20000));
  EXPECT_TRUE(o.error.has_value());
  EXPECT_NE(o.error, URLConnection::TimeoutError) << "refused at the handshake, not left to time out";
  EXPECT_FALSE(o.status.has_value());
  EXPECT_TRUE(server.requests.isEmpty()) << "nothing was sent over the unverified connection";
}
