#pragma once
// Failure codes of the mail sockets.
//
// POP3SecureSocket reports every failure through ServerError with one of these codes.
// SMTPSecureSocket reports a refusal by the server through ServerError with the server's
// own reply code (400 to 599), its local refusals of one message through ServerError
// with a code below, and a connection that cannot go on through Error.
//
//  code    meaning
//  100     connection refused: nobody listens on that port
//  101     the server name does not resolve
//  102     the connection closed while a reply was awaited
//  103     any other network failure (unreachable, reset, ...)
//  104     TLS handshake failed (the server does not speak TLS, no common protocol version)
//  105     certificate rejected (untrusted, expired, or issued for another host name)
//  106     a command asked while not connected or not logged in
//  107     a setting that cannot go on the wire (empty server, port outside 1-65535,
//          a line break in the user name or password)
//  108     a reply that breaks the protocol (POP3: neither "+OK" nor "-ERR", a STAT
//          reply without two numbers; SMTP: no three-digit code; any reply too long;
//          POP3: a reply still coming 10 minutes after its command)
//  200     POP3: the greeting is "-ERR"
//  201     POP3: USER, PASS or APOP refused
//  202     POP3: APOP asked but the greeting holds no timestamp; no password was sent
//  203     POP3: STAT refused
//  204     POP3: TOP refused
//  205     POP3: DELE refused
//  206     POP3: QUIT refused, or the connection closed before QUIT was confirmed, or
//          (raised by the session engine) QUIT left unanswered: the deletions of the
//          session may or may not have been committed
//  300     SMTP: STARTTLS asked but not offered; nothing was sent in clear
//  301     SMTP: a login asked but the server offers neither PLAIN nor LOGIN
//  302     SMTP: a sender or recipient address that cannot go in a command (message skipped)
//  303     SMTP: a message without recipients (message skipped)
//  -23016  "Timeout Error": no login within the session engine's time-out. The sockets
//          never raise it (they have no time-out of their own); the engine reports it.

namespace platform::MailError {

inline constexpr int ConnectionRefused = 100;
inline constexpr int HostNotFound = 101;
inline constexpr int ConnectionLost = 102;
inline constexpr int NetworkFailure = 103;
inline constexpr int TlsHandshakeFailed = 104;
inline constexpr int CertificateRejected = 105;
inline constexpr int NotConnected = 106;
inline constexpr int InvalidSetting = 107;
inline constexpr int MalformedReply = 108;

inline constexpr int GreetingRefused = 200;
inline constexpr int LoginRefused = 201;
inline constexpr int NoApopTimestamp = 202;
inline constexpr int StatRefused = 203;
inline constexpr int TopRefused = 204;
inline constexpr int DeleRefused = 205;
inline constexpr int QuitNotConfirmed = 206;

inline constexpr int StartTlsUnavailable = 300;
inline constexpr int NoAuthMechanism = 301;
inline constexpr int InvalidAddress = 302;
inline constexpr int NoRecipient = 303;

inline constexpr int Timeout = -23016;
inline constexpr char TimeoutText[] = "Timeout Error";

}  // namespace platform::MailError
