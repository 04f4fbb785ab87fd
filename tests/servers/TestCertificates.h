#pragma once
// A certificate authority and a server certificate for "localhost" (a DNS name only, so
// a connection to 127.0.0.1 fails the host name check), made with openssl the first time
// a test asks, in a temporary folder that lives as long as the test program.

#include <QByteArray>
#include <QString>

namespace kgtest {

struct TestCertificates {
  QString caFile, certFile, keyFile;
  QByteArray caPem;
  bool ok = false;
  QString error;

  static const TestCertificates& get();
  // Has the platform trust the test authority (a test seam; the program never does).
  static bool TrustForTests();
};

}  // namespace kgtest
