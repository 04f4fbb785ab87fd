/*
 * Plays the keyring's prompter as a D-Bus object, with handleMessage() driving the whole exchange.
 * BeginPrompting queues the caller, and beginNext() makes the first in the queue active and sends
 * it our public key. PerformPrompt then agrees the transport key, records the prompt and schedules
 * an answer, which goes back through sendReady(). StopPrompting ends the prompt and lets the next
 * one begin. At most one prompt is held in active_; the others stay in waiting_ in order of
 * arrival.
 */
#include "tests/servers/KeyringPrompter.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMessageAuthenticationCode>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <gcrypt.h>

namespace kgtest {

namespace {

const char* const kPrompterName = "org.gnome.keyring.SystemPrompter";
const char* const kPrompterPath = "/org/gnome/keyring/Prompter";
const char* const kCallbackInterface = "org.gnome.keyring.internal.Prompter.Callback";
// A named connection of its own, so that the destructor can close it without touching Qt's shared
// session bus connection.
const char* const kConnection = "kgtest-keyring-prompter";

// RFC 3526's 1536-bit MODP group (generator 2), the one the exchange is made in.
const char* const kPrimeHex =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA237327FFFFFFFFFFFFFFFF";

void InitGcrypt() {
  // libsecret may have set it up already in this process; then it is left as it is.
  if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
  // libgcrypt requires this call before any other setup. With secure memory disabled, the
  // gcry_mpi_snew() calls below work without a secure memory pool.
  gcry_check_version(nullptr);
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

// Gives the number as unsigned big-endian bytes without leading zeros, a form derive() relies on.
// The buffer is allocated by libgcrypt and must go back through gcry_free().
QByteArray Bytes(gcry_mpi_t n) {
  unsigned char* data = nullptr;
  size_t size = 0;
  if (gcry_mpi_aprint(GCRYMPI_FMT_USG, &data, &size, n) != 0) return {};
  QByteArray out(reinterpret_cast<const char*>(data), qsizetype(size));
  gcry_free(data);
  return out;
}

// The caller owns the result and must release it; null means the bytes could not be read as a
// number.
gcry_mpi_t Number(const QByteArray& bytes) {
  gcry_mpi_t n = nullptr;
  if (gcry_mpi_scan(&n, GCRYMPI_FMT_USG, bytes.constData(), size_t(bytes.size()), nullptr) != 0) return nullptr;
  return n;
}

// The "=" is part of the comparison, so a longer key that starts with the same name does not
// match. Only the prefix is cut off, which keeps the padding signs at the end of the base64 text.
// A missing field gives an empty array.
QByteArray Field(const QString& exchange, const QString& name) {
  for (const QString& line : exchange.split(QLatin1Char('\n')))
    if (line.startsWith(name + QLatin1Char('='))) return QByteArray::fromBase64(line.mid(name.size() + 1).toLatin1());
  return {};
}

}  // namespace

// One side of gcr's secret exchange: a key pair of its own, then the transport key agreed
// with the peer's public key.
struct KeyringPrompter::Exchange {
  Exchange() {
    InitGcrypt();
    gcry_mpi_scan(&prime, GCRYMPI_FMT_HEX, kPrimeHex, 0, nullptr);
    // The new number is 0, so the loop below draws at least once, and draws again on 0 or 1, whose
    // powers would give the key away. At 1535 bits the number stays below the 1536-bit prime.
    priv = gcry_mpi_snew(1536);
    while (gcry_mpi_cmp_ui(priv, 1) <= 0) gcry_mpi_randomize(priv, 1535, GCRY_WEAK_RANDOM);
    gcry_mpi_t base = gcry_mpi_set_ui(nullptr, 2);
    pub = gcry_mpi_new(1536);
    gcry_mpi_powm(pub, base, priv, prime);
    gcry_mpi_release(base);
  }
  ~Exchange() {
    gcry_mpi_release(prime);
    gcry_mpi_release(priv);
    gcry_mpi_release(pub);
  }

  // Raises the peer's public key to our private one, modulo the prime, so both sides reach the
  // same number. In small figures, with prime 23, base 2 and private keys 3 and 5, the public keys
  // are 8 and 9, and both 9^3 and 8^5 leave 16. Must succeed before encrypt() is used, which reads
  // 16 bytes of key.
  bool derive(const QByteArray& peerBytes) {
    gcry_mpi_t peer = Number(peerBytes);
    if (!peer) return false;
    gcry_mpi_t shared = gcry_mpi_snew(1536);
    gcry_mpi_powm(shared, peer, priv, prime);
    gcry_mpi_release(peer);
    // The shared value as gcr writes it, with no leading zero byte: padded to the prime's
    // length, the key differs whenever its first byte is zero (one exchange in 256), the
    // keyring cannot read the password typed, and it ends the prompt as cancelled.
    const QByteArray ikm = Bytes(shared);
    gcry_mpi_release(shared);
    // HKDF-SHA256, no salt (a hash's length of zeros), no info, 16 bytes.
    const QByteArray prk = QMessageAuthenticationCode::hash(ikm, QByteArray(32, '\0'), QCryptographicHash::Sha256);
    // One round of HKDF's expand step is enough: its input is the empty info followed by the
    // counter byte 1, and it yields 32 bytes, of which the first 16 are the key.
    key = QMessageAuthenticationCode::hash(QByteArray(1, '\x01'), prk, QCryptographicHash::Sha256).left(16);
    return true;
  }

  // AES-128-CBC with PKCS#7 padding under a fresh IV.
  QByteArray encrypt(const QByteArray& plain, QByteArray& iv) const {
    // There is at least one byte of padding: 5 bytes of text get 11 more, while 16 bytes get a
    // whole block of 16 and become 32. Without that the reader could not tell padding from text.
    const int pad = 16 - int(plain.size() % 16);
    QByteArray data = plain + QByteArray(pad, char(pad));
    iv = QByteArray(16, '\0');
    gcry_create_nonce(iv.data(), 16);
    gcry_cipher_hd_t cipher = nullptr;
    if (gcry_cipher_open(&cipher, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0) != 0) return {};
    gcry_cipher_setkey(cipher, key.constData(), 16);
    gcry_cipher_setiv(cipher, iv.constData(), 16);
    // A null input makes libgcrypt encrypt the buffer in place; CBC needs the whole blocks that
    // the padding provides.
    gcry_cipher_encrypt(cipher, data.data(), size_t(data.size()), nullptr, 0);
    gcry_cipher_close(cipher);
    return data;
  }

  // Our public key goes into each message, the secret only on request. An empty secret still
  // yields one encrypted block.
  QString text(const QByteArray& secret, bool withSecret) const {
    QString out = QStringLiteral("[sx-aes-1]\npublic=") + QString::fromLatin1(Bytes(pub).toBase64()) + QLatin1Char('\n');
    if (withSecret) {
      QByteArray iv;
      const QByteArray sealed = encrypt(secret, iv);
      out += QStringLiteral("secret=") + QString::fromLatin1(sealed.toBase64()) + QStringLiteral("\niv=") +
             QString::fromLatin1(iv.toBase64()) + QLatin1Char('\n');
    }
    return out;
  }

  gcry_mpi_t prime = nullptr, priv = nullptr, pub = nullptr;
  QByteArray key;
};

KeyringPrompter::KeyringPrompter() {
  const QString address = QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
  if (address.isEmpty()) {
    error_ = QStringLiteral("no session bus");
    return;
  }
  // The object is registered before the name, so a caller that sees the name on the bus finds the
  // object there. A failure in any step is left in error_, and ok() turns false.
  bus_ = QDBusConnection::connectToBus(address, QString::fromLatin1(kConnection));
  if (!bus_.isConnected() ||
      !bus_.registerVirtualObject(QString::fromLatin1(kPrompterPath), this, QDBusConnection::SubPath) ||
      !bus_.registerService(QString::fromLatin1(kPrompterName)))
    error_ = QStringLiteral("the prompter did not take its name: ") + bus_.lastError().message();
}

KeyringPrompter::~KeyringPrompter() {
  bus_.unregisterService(QString::fromLatin1(kPrompterName));
  bus_.unregisterObject(QString::fromLatin1(kPrompterPath), QDBusConnection::UnregisterTree);
  // Qt wants no QDBusConnection object to hold the connection when it is disconnected, so bus_
  // lets go of it first.
  bus_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
}

void KeyringPrompter::answerWith(Answer answer, const QByteArray& password) {
  answer_ = answer;
  password_ = password;
}

void KeyringPrompter::answerNow(Answer answer, const QByteArray& password) { this->answer(answer, password); }

QString KeyringPrompter::introspect(const QString&) const { return {}; }

// Each method call gets a reply or an error; other kinds of message are declined with false.
bool KeyringPrompter::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  const QList<QVariant> args = message.arguments();
  const QString member = message.member();
  const QString path = args.isEmpty() ? QString() : qvariant_cast<QDBusObjectPath>(args.first()).path();
  // Both the bus name and the callback path must match, as one caller can have several prompts.
  const bool current = active_ && active_->caller == message.service() && active_->path == path;
  if (member == QLatin1String("BeginPrompting") && args.size() == 1) {
    bus_.send(message.createReply());
    ++begun_;
    waiting_.append({message.service(), path});
    beginNext();
  } else if (member == QLatin1String("PerformPrompt") && args.size() == 4) {
    // Refuses a prompt that is not at the head of the queue, and a second one while the first is
    // still unanswered.
    if (!current || active_->showing) {
      bus_.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("not ready for a prompt")));
      return true;
    }
    if (!active_->exchange->derive(Field(args.at(3).toString(), QStringLiteral("public")))) {
      bus_.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("invalid secret exchange")));
      return true;
    }
    bus_.send(message.createReply());
    // The dictionary arrives as an undecoded QDBusArgument, which qdbus_cast unpacks.
    QVariantMap texts = qdbus_cast<QVariantMap>(args.at(2));
    texts.insert(QStringLiteral("type"), args.at(1).toString());
    shown_.append(texts);
    active_->showing = true;
    active_->password = args.at(1).toString() == QLatin1String("password");
    // The answer runs from the event loop, after this call has returned. It carries copies of the
    // answer and password, so a later answerWith() affects only prompts shown after it.
    if (answer_ != Answer::Leave)
      QTimer::singleShot(0, this, [this, a = answer_, p = password_] { answer(a, p); });
    else if (whenLeft)
      QTimer::singleShot(0, this, [this] {
        if (whenLeft) whenLeft();
      });
  } else if (member == QLatin1String("StopPrompting") && args.size() == 1) {
    bus_.send(message.createReply());
    ++stopped_;
    if (current) {
      // answer() clears showing, so a prompt stopped after its answer counts only in stopped_. One
      // stopped while still up counts in dismissed_ too.
      if (active_->showing) ++dismissed_;
      active_.reset();
    } else {
      waiting_.removeAll(std::pair<QString, QString>{message.service(), path});
    }
    // Also sent for a prompt that was still waiting, so its caller learns that it has ended.
    bus_.send(QDBusMessage::createMethodCall(message.service(), path, QString::fromLatin1(kCallbackInterface),
                                             QStringLiteral("PromptDone")));
    beginNext();
  } else {
    bus_.send(message.createErrorReply(QDBusError::UnknownMethod, member));
  }
  return true;
}

// Prompts dropped here change neither dismissed_ nor stopped_ and get no PromptDone, as nobody is
// left to receive it. The queue then moves on to a caller still on the bus.
void KeyringPrompter::dropPromptsOfCallersGone() {
  const auto gone = [&](const QString& caller) { return !bus_.interface()->isServiceRegistered(caller).value(); };
  if (active_ && gone(active_->caller)) active_.reset();
  waiting_.removeIf([&](const std::pair<QString, QString>& w) { return gone(w.first); });
  beginNext();
}

void KeyringPrompter::beginNext() {
  // One prompt at a time, as the desktop's prompter shows them.
  if (active_ || waiting_.isEmpty()) return;
  const auto [caller, path] = waiting_.takeFirst();
  active_ = std::make_unique<Active>();
  active_->caller = caller;
  active_->path = path;
  // Each prompt gets a new key pair. The first PromptReady carries an empty reply and only the
  // public key, which the caller needs before it can send PerformPrompt.
  active_->exchange = std::make_unique<Exchange>();
  sendReady(QString(), {}, false);
}

// Needs an active prompt. The arguments are the reply, an empty set of properties and the exchange
// text, in that order.
void KeyringPrompter::sendReady(const QString& reply, const QByteArray& secret, bool withSecret) {
  QDBusMessage ready = QDBusMessage::createMethodCall(active_->caller, active_->path,
                                                      QString::fromLatin1(kCallbackInterface), QStringLiteral("PromptReady"));
  ready << reply << QVariantMap() << active_->exchange->text(secret, withSecret);
  bus_.send(ready);
}

// Does nothing when the prompt has been stopped or already answered, which can happen before a
// scheduled answer runs.
void KeyringPrompter::answer(Answer answer, const QByteArray& password) {
  if (!active_ || !active_->showing || answer == Answer::Leave) return;
  // Cleared before the reply goes out, so that the keyring can show the same prompt again after a
  // wrong password; PerformPrompt is refused while showing is set.
  active_->showing = false;
  if (answer == Answer::Cancel)
    sendReady(QStringLiteral("no"), {}, false);
  else
    sendReady(QStringLiteral("yes"), password, active_->password);
}

}  // namespace kgtest
