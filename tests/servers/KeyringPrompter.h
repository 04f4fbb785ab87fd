#pragma once
// The desktop's keyring prompter on the test's session bus, answering as a user would.
// gnome-keyring asks for a password through gcr's system prompter interface (the bus name
// org.gnome.keyring.SystemPrompter): it begins a prompt, shows it with its texts, and gets
// back the typed password over gcr's "sx-aes-1" secret exchange (Diffie-Hellman in the IKE
// 1536-bit group, HKDF-SHA256, AES-128-CBC). This one shows nothing: each prompt is typed
// into, cancelled or left up as the test says, and it records what the keyring did with
// its prompts, above all a prompt taken down while it was up and unanswered (the caller
// dismissed it).
//
// It lives on the thread that makes it and answers from that thread's event loop.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace kgtest {

class KeyringPrompter : public QDBusVirtualObject {
public:
  // How the user answers the prompts to come.
  enum class Answer {
    Type,    // types the password given and presses Continue
    Cancel,  // presses Cancel
    Leave,   // walks away: the prompt stays up
  };

  // Takes the prompter's name on the bus DBUS_SESSION_BUS_ADDRESS names.
  KeyringPrompter();
  ~KeyringPrompter() override;
  KeyringPrompter(const KeyringPrompter&) = delete;
  KeyringPrompter& operator=(const KeyringPrompter&) = delete;

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

  // The answer to every prompt from now on.
  void answerWith(Answer answer, const QByteArray& password = {});
  // Answers the prompt that is up now (left up so far), as answerWith says.
  void answerNow(Answer answer, const QByteArray& password = {});

  // Takes down the prompts of a keyring that left the bus (it crashed), as the desktop's
  // prompter does.
  void dropPromptsOfCallersGone();
  // Prompts the keyring began, shown or not yet: each is a call of a program waiting on it.
  int begun() const { return begun_; }
  // Run each time a prompt is shown and left up (the user walked away), from the event
  // loop, after the prompt is up.
  std::function<void()> whenLeft;
  // Prompts shown (a wrong password shows the prompt again), with their texts.
  int shown() const { return int(shown_.size()); }
  const QList<QVariantMap>& prompts() const { return shown_; }
  // A prompt is up, unanswered.
  bool up() const { return active_ && active_->showing; }
  // A prompt begun and not ended yet, shown or waiting its turn.
  bool busy() const { return active_ || !waiting_.isEmpty(); }
  // Prompts taken down by the keyring while up and unanswered: its caller gave them up.
  int dismissed() const { return dismissed_; }
  // Prompts the keyring ended (stopped), whatever their state.
  int stopped() const { return stopped_; }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
  struct Exchange;
  struct Active {
    QString caller;  // the keyring's bus name
    QString path;    // its callback object
    std::unique_ptr<Exchange> exchange;
    bool showing = false;
    bool password = false;  // a password prompt (else a confirmation)
  };

  void beginNext();
  void sendReady(const QString& reply, const QByteArray& secret, bool withSecret);
  void answer(Answer answer, const QByteArray& password);

  QDBusConnection bus_{QString()};
  QString error_;
  Answer answer_ = Answer::Leave;
  QByteArray password_;
  std::unique_ptr<Active> active_;
  QList<std::pair<QString, QString>> waiting_;  // caller, callback path
  QList<QVariantMap> shown_;
  int begun_ = 0;
  int dismissed_ = 0;
  int stopped_ = 0;
};

}  // namespace kgtest
