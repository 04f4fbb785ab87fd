// The program's keychain item: read, record, erase. "No keychain" and "no item" are quiet
// answers; a keychain left locked is the user's choice, said in the user's words (by the
// end of start-up for a read); any other refusal of a record or an erase is reported here.

#include "app/App.h"
#include "common/Fncts.h"
#include "platform/system/KeychainItem.h"
#include "platform/core/MessageDialog.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <optional>

using platform::KeychainError;
using platform::KeychainItem;

namespace {

bool Quiet(const KeychainError& e) {
  return e.code == KeychainError::Code::NotFound || e.code == KeychainError::Code::NoKeychain;
}

bool HasPrefix(const QString& label) {
  const QString& prefix = Storage::kKeychainLabelPrefix;
  return label.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// A record or an erase the keychain refused. Left locked (its unlock cancelled or given
// up), it was not changed, and the file keeps the passwords: nothing of the program's to
// report, but the user's own answer, or the prompt still waiting for one, is said; so is a
// keychain that left or stopped answering during the call. A keychain gone before the call
// is as quiet as one that was never there.
void ReportRefusal(const QString& routine, const KeychainError& e) {
  if (e.code == KeychainError::Code::NoKeychain) return;
  if (e.code != KeychainError::Code::Locked && e.code != KeychainError::Code::NoAnswer) {
    Storage::ReportFailure(routine, e.message);
    return;
  }
  Fncts::BeepNbT(1);
  platform::MessageBox(e.code == KeychainError::Code::NoAnswer ? Localisation::Txt_TrousseauMuet()
                       : e.promptLeftOpen                      ? Localisation::Txt_TrousseauVerrouilleSansReponse()
                                                               : Localisation::Txt_TrousseauVerrouille());
}

// How the last read ended without the item: given up at the time limit with the
// keychain's prompt still up, or the keychain not answering.
bool g_readPromptLeftOpen = false;
bool g_readNoAnswer = false;

// The call of this run given up without the keychain's answer, as it was answered.
std::optional<KeychainError> g_givenUp;

// One call on the program's item, through AskKeychain: its error in error.
template <class Call>
bool Ask(KeychainItem& item, KeychainError& error, Call&& call) {
  return Storage::AskKeychain(error, [&](KeychainError& e) {
    const bool ok = call();
    e = item.LastError();
    return ok;
  });
}

QString WithoutPrefix(const QString& label) {
  return HasPrefix(label) ? label.mid(Storage::kKeychainLabelPrefix.size()) : label;
}

}  // namespace

QStringList Storage::StartNoticesAsSaid() {
  QStringList notices = StartNotices();
  // A read left to its time limit was not refused: its prompt is still up, and answering
  // it unlocks the keyring. One the keychain never answered has no prompt to answer.
  if (g_readPromptLeftOpen || g_readNoAnswer)
    for (QString& n : notices)
      if (n == Localisation::Txt_TrousseauRefuse())
        n = g_readNoAnswer ? Localisation::Txt_TrousseauMuetDemarrage() : Localisation::Txt_TrousseauSansReponse();
  return notices;
}

bool Storage::AskKeychain(KeychainError& error, const std::function<bool(KeychainError&)>& call) {
  if (g_givenUp) {
    error = *g_givenUp;
    return false;
  }
  error = {};
  const bool ok = call(error);
  if (!ok && error.givenUp) g_givenUp = error;
  return ok;
}

void Storage::KeychainRunBegins() { g_givenUp.reset(); }

bool Storage::KeychainPresent() {
  KeychainError error;
  if (AskKeychain(error, [](KeychainError& e) { return KeychainItem::KeychainCount(e) > 0; })) return true;
  // A service that does not answer, or a call of this run given up, is no absence: the
  // keychain is there and refuses, and every call through the gate answers so.
  return error.givenUp;
}

bool Storage::KeychainHasDefaultCollection() {
  KeychainError error;
  bool has = false;
  AskKeychain(error, [&](KeychainError& e) {
    has = KeychainItem::HasDefaultCollection(e);
    return has || e.code == KeychainError::Code::None;
  });
  // A keychain that could not say has not said that it has none.
  return has || error.code != KeychainError::Code::None;
}

void Storage::ReportFailure(const QString& routine, const QString& detail) {
  Fncts::BeepNbT(3);
  QString text = Fncts::kErreurAuteurs + QStringLiteral("\n") + routine;
  if (!detail.isEmpty()) text += QStringLiteral("\nError : ") + detail;
  platform::MessageBox(text);
}

QString App::LireAppKey(const QString& serviceName) {
  g_readPromptLeftOpen = g_readNoAnswer = false;
  if (!Storage::KeychainPresent()) return QStringLiteral("#\n");
  KeychainItem item;
  item.ServiceName = serviceName;
  QString password;
  KeychainError error;
  if (!Ask(item, error, [&] { return item.FindPassword(password); })) {
    g_readPromptLeftOpen = error.promptLeftOpen;
    g_readNoAnswer = error.code == KeychainError::Code::NoAnswer;
    if (Quiet(error)) return QStringLiteral("#\n");
    // Locked, refused or not answering: the start says what follows for the accounts
    // (StartNotices).
    return QStringLiteral("#");
  }
  if (HasPrefix(item.Label))
    return QLatin1Char('=') + WithoutPrefix(item.Label) + QLatin1Char('\n') + password;
  platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nLireAppKey, TampLabel should begin with '") +
                       Storage::kKeychainLabelPrefix + QStringLiteral("' !\n'") + item.Label + QLatin1Char('\''));
  return QLatin1Char('#') + item.Label + QLatin1Char('\n') + password;
}

QString App::CreerAppKey(const QString& serviceName, const QString& label, const QString& password, bool replace) {
  if (!Storage::KeychainPresent()) return QStringLiteral("#");
  KeychainItem item;
  item.ServiceName = serviceName;
  QString stored;
  KeychainError error;
  const bool found = Ask(item, error, [&] { return item.FindPassword(stored); });
  // An item that could not be read (its unlock cancelled, given up or refused) may hold
  // what this write would replace: it stays as it is, and the user is asked only once.
  if (!found && error.code != KeychainError::Code::NotFound) {
    ReportRefusal(QStringLiteral("CreerAppKey"), error);
    return QStringLiteral("#");
  }
  // No item and nothing worth keeping (only separators): the keychain is left alone, so
  // a desktop without a keyring yet is not asked to make one.
  if (!found && QString(password).remove(QLatin1Char('\t')).isEmpty())
    return QStringLiteral("=");
  if (found) {
    // Logins ignore letter case like their look-up; a password is compared exactly.
    const bool same = WithoutPrefix(item.Label).compare(label, Qt::CaseInsensitive) == 0 && stored == password;
    if (same) return QStringLiteral("=");
    if (!replace) return QStringLiteral("≈");
  }
  // The new item is stored before the old one goes, so a refusal keeps the old one.
  item.AccountName = Storage::kKeychainAccount;
  item.Label = Storage::kKeychainLabelPrefix + label;
  if (!Ask(item, error, [&] { return item.AddPassword(password); })) {
    ReportRefusal(QStringLiteral("CreerAppKey"), error);
    return QStringLiteral("#");
  }
  return found ? QStringLiteral("≠") : QStringLiteral("+");
}

QString App::EffAppKey(const QString& serviceName) {
  if (!Storage::KeychainPresent()) return QStringLiteral("#");
  KeychainItem item;
  item.ServiceName = serviceName;
  QString password;
  KeychainError error;
  if (!Ask(item, error, [&] { return item.FindPassword(password); })) {
    if (!Quiet(error)) ReportRefusal(QStringLiteral("EffAppKey"), error);
    return QStringLiteral("#");
  }
  if (!Ask(item, error, [&] { return item.Remove(); })) {
    ReportRefusal(QStringLiteral("EffAppKey"), error);
    return QStringLiteral("#");
  }
  return QStringLiteral("-");
}
