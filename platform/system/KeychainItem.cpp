#include "platform/system/KeychainItem.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Testing.h"
#include "platform/core/Thread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

#include <cstdlib>


// GLib names a struct field "signals", which Qt defines as a keyword.
#undef signals
#include <glib-unix.h>
#include <libsecret/secret.h>

namespace platform {

namespace {

const char* const kSecretsBusName = "org.freedesktop.secrets";

// Items are told apart by their attributes alone (service and account name), so every
// program that knows the service name, secret-tool included, finds the same item.
const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.freedesktop.Secret.Generic";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

struct ErrorSlot {
  GError* e = nullptr;
  ~ErrorSlot() { clear(); }
  void clear() {
    if (e) g_error_free(e);
    e = nullptr;
  }
  GError** operator&() { return &e; }
  QString text() const { return e ? QString::fromUtf8(e->message) : QString(); }
};

// The connection to the keychain went away (daemon restarted, bus gone): worth one
// fresh connection before giving up.
bool IsStale(const GError* e) {
  if (!e) return false;
  if (e->domain == G_DBUS_ERROR)
    return e->code == G_DBUS_ERROR_SERVICE_UNKNOWN || e->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
           e->code == G_DBUS_ERROR_UNKNOWN_OBJECT || e->code == G_DBUS_ERROR_UNKNOWN_METHOD ||
           e->code == G_DBUS_ERROR_DISCONNECTED;
  return e->domain == G_IO_ERROR && e->code == G_IO_ERROR_CLOSED;
}

bool IsLocked(const GError* e) { return e && e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED; }

// How long a call that may put up the keychain's own prompt (unlock, a new keyring) may
// take before it is given up. KESTRELGATE_KEYCHAIN_TIMEOUT (seconds) sets it for tests,
// read at each call.
guint PromptLimitSeconds() {
  const char* value = std::getenv("KESTRELGATE_KEYCHAIN_TIMEOUT");
  const long seconds = value ? std::strtol(value, nullptr, 10) : 0;
  const guint limit = seconds > 0 ? guint(seconds) : guint(120);
  // Once SIGTERM or the end of the session asked the program to quit, nobody is there to
  // answer a prompt: the quit must end soon.
  if (DesktopApplication::InForcedQuit()) return std::min<guint>(limit, 5);
  return limit;
}

// One keychain call under way: its answer, and the loop that waits for it. A call that is
// given up is left to run: cancelling it would make libsecret dismiss the prompt it may
// have up, and gnome-keyring aborts on that, taking the desktop's keyring down with it.
// Its answer, if one ever comes, only frees this; the process's end closes its
// connection, which the keyring takes as a caller gone.
struct Pending {
  enum class Why { None, Quit, Limit, ServiceLeft, NoAnswer };
  GAsyncResult* result = nullptr;
  QEventLoop* loop = nullptr;
  bool givenUp = false;
  Why why = Why::None;
  bool abandoned = false;  // nobody waits any more
};

void Finished(GObject*, GAsyncResult* r, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  if (pending->abandoned) {
    delete pending;
    return;
  }
  pending->result = G_ASYNC_RESULT(g_object_ref(r));
  if (pending->loop) pending->loop->quit();
}

void GiveUp(Pending* pending, Pending::Why why) {
  if (pending->givenUp || pending->result) return;
  pending->givenUp = true;
  pending->why = why;
  if (pending->loop) pending->loop->quit();
}
gboolean GiveUpOnQuit(gint, GIOCondition, gpointer pending) {
  GiveUp(static_cast<Pending*>(pending), Pending::Why::Quit);
  return G_SOURCE_REMOVE;
}

// What watches the service for one wait: the bus's word that its name lost its owner, and
// the ping sent at the time limit. Each holds a reference, as the wait does; once the wait
// is over (wait == nullptr) a late signal or answer only drops its reference.
struct ServiceWatch {
  Pending* wait = nullptr;
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  int refs = 1;
};
void Release(gpointer data) {
  auto* watch = static_cast<ServiceWatch*>(data);
  if (--watch->refs > 0) return;
  if (watch->bus) g_object_unref(watch->bus);
  delete watch;
}

// The service left the bus (it crashed or was stopped): no answer will come.
void OwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                  gpointer data) {
  auto* watch = static_cast<ServiceWatch*>(data);
  const gchar* newOwner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &newOwner);
  if (watch->wait && newOwner && !*newOwner) GiveUp(watch->wait, Pending::Why::ServiceLeft);
}

// How long the service has to answer the ping sent at the time limit.
constexpr int kPingMs = 5000;

// At the time limit, a service that answers is waiting on its prompt (or on work of its
// own); one that does not has stopped answering, prompt or not.
void PingAnswered(GObject* bus, GAsyncResult* r, gpointer data) {
  auto* watch = static_cast<ServiceWatch*>(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), r, nullptr);
  if (reply) g_variant_unref(reply);
  if (watch->wait) GiveUp(watch->wait, reply ? Pending::Why::Limit : Pending::Why::NoAnswer);
  Release(watch);
}

// The wait under way on the main thread, which a test can bring to its time limit.
ServiceWatch* g_mainWait = nullptr;

void ReachTheLimit(ServiceWatch* watch) {
  Pending* pending = watch->wait;
  if (!pending || pending->givenUp || pending->result) return;
  // A forced quit leaves no time to ask.
  if (!watch->bus || DesktopApplication::InForcedQuit()) {
    GiveUp(pending, Pending::Why::Limit);
    return;
  }
  ++watch->refs;
  g_dbus_connection_call(watch->bus, kSecretsBusName, "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kPingMs, nullptr, PingAnswered, watch);
}
gboolean LimitReached(gpointer watch) {
  ReachTheLimit(static_cast<ServiceWatch*>(watch));
  return G_SOURCE_REMOVE;
}

void DestroySource(GSource* source) {
  if (!source) return;
  g_source_destroy(source);
  g_source_unref(source);
}

// Why the last call given up on this thread was given up. Read by SetGivenUp right after
// AwaitBounded returned, before anything else can run.
thread_local Pending::Why t_lastGivenUp = Pending::Why::None;

// The program's own reasons for a call that ended without the keychain's answer, kept
// apart from every error the keychain or the bus gives.
GQuark GivenUpDomain() { return g_quark_from_static_string("kestrelgate-keychain-given-up"); }
enum GivenUpCode { kGivenUp, kPromptLeftOpen, kServiceLeft, kNoAnswer };

// The error of a call that was given up. One that may have put up the keychain's prompt
// and ran into the time limit left that prompt open on screen; anything else given up by
// the program (a quit, a call that puts up no prompt) is given up plainly. A service that
// left the bus or stopped answering is said so, prompt or not.
void SetGivenUp(GError** e, bool mayPrompt = false) {
  const GivenUpCode code = t_lastGivenUp == Pending::Why::ServiceLeft ? kServiceLeft
                           : t_lastGivenUp == Pending::Why::NoAnswer  ? kNoAnswer
                           : mayPrompt && t_lastGivenUp == Pending::Why::Limit ? kPromptLeftOpen
                                                                               : kGivenUp;
  g_set_error_literal(e, GivenUpDomain(), code, "given up");
}

// The program's event loop runs GLib's default context (the usual dispatcher on Linux):
// a call's answer then comes to a wait that runs that loop.
bool LoopRunsGLib() {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  return QCoreApplication::instance() && dispatcher && dispatcher->inherits("QEventDispatcherGlib") &&
         !Thread::Current();
}

// Runs one asynchronous keychain call to its end, or gives it up: a prompt of the
// keychain can stay up for ever, so the wait ends at the time limit, or at once when a
// quit signal arrives during it or the service leaves the bus, and the call is left
// behind, never cancelled. Meanwhile the event loop runs (user input excluded), so the
// windows repaint and a quit signal is taken; without a GLib event loop the call's own
// context is turned. nullptr: given up.
template <class Start>
GAsyncResult* AwaitBounded(Start&& start) {
  testing::CountKeychainCall();
  const bool runLoop = LoopRunsGLib();
  GMainContext* context = runLoop ? g_main_context_ref(g_main_context_default()) : g_main_context_new();
  if (!runLoop) g_main_context_push_thread_default(context);
  auto* pending = new Pending;
  // Watched before the call starts, so that no departure goes unseen.
  auto* watch = new ServiceWatch;
  watch->wait = pending;
  watch->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (watch->bus) {
    ++watch->refs;
    watch->subscription = g_dbus_connection_signal_subscribe(
        watch->bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        kSecretsBusName, G_DBUS_SIGNAL_FLAGS_NONE, OwnerChanged, watch, Release);
  }
  start(&Finished, pending);
  GSource* timer = g_timeout_source_new_seconds(PromptLimitSeconds());
  g_source_set_callback(timer, LimitReached, watch, nullptr);
  g_source_attach(timer, context);
  GSource* quit = nullptr;
  if (const int fd = DesktopApplication::QuitSignalFd(); fd >= 0) {
    quit = g_unix_fd_source_new(fd, G_IO_IN);
    g_source_set_callback(quit, G_SOURCE_FUNC(GiveUpOnQuit), pending, nullptr);
    g_source_attach(quit, context);
  }
  if (runLoop) {
    // A forced quit that began during the call (its signal was taken by the loop) gives
    // the call up too; one that was under way before leaves it the quit's time limit.
    const bool forcedBefore = DesktopApplication::InForcedQuit();
    const DesktopApplication::WaitInsideAnEvent inside;
    QEventLoop loop;
    pending->loop = &loop;
    ServiceWatch* const outer = g_mainWait;
    g_mainWait = watch;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [forcedBefore, pending] {
                       if (!forcedBefore && DesktopApplication::InForcedQuit()) GiveUp(pending, Pending::Why::Quit);
                     });
    // A loop that ends without the answer (every loop is being ended) gives the call up.
    if (!pending->result && !pending->givenUp) loop.exec(QEventLoop::ExcludeUserInputEvents);
    g_mainWait = outer;
    pending->loop = nullptr;
  } else {
    while (!pending->result && !pending->givenUp) g_main_context_iteration(context, TRUE);
  }
  DestroySource(timer);
  DestroySource(quit);
  watch->wait = nullptr;
  if (watch->subscription) g_dbus_connection_signal_unsubscribe(watch->bus, watch->subscription);
  Release(watch);
  GAsyncResult* result = pending->result;
  t_lastGivenUp = result ? Pending::Why::None : pending->givenUp ? pending->why : Pending::Why::Quit;
  if (result)
    delete pending;
  else
    pending->abandoned = true;
  if (!runLoop) g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return result;
}

// Searches one collection, or every one without it.
GList* SearchBounded(SecretService* service, SecretCollection* in, const SecretSchema* schema, GHashTable* attrs,
                     SecretSearchFlags flags, GError** e) {
  GAsyncResult* r = AwaitBounded([&](GAsyncReadyCallback done, gpointer out) {
    if (in)
      secret_collection_search(in, schema, attrs, flags, nullptr, done, out);
    else
      secret_service_search(service, schema, attrs, flags, nullptr, done, out);
  });
  if (!r) {
    SetGivenUp(e);
    return nullptr;
  }
  GList* items = in ? secret_collection_search_finish(in, r, e) : secret_service_search_finish(service, r, e);
  g_object_unref(r);
  return items;
}

// The default collection, the one the program's item is written to; nullptr and no error
// when the keychain has none.
SecretCollection* DefaultCollectionBounded(SecretService* service, GError** e) {
  GAsyncResult* r = AwaitBounded([&](GAsyncReadyCallback done, gpointer out) {
    secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, done, out);
  });
  if (!r) {
    SetGivenUp(e);
    return nullptr;
  }
  SecretCollection* collection = secret_collection_for_alias_finish(r, e);
  g_object_unref(r);
  return collection;
}

// Unlocks items or collections through the desktop's prompt. The number unlocked: 0 when
// the prompt was cancelled.
gint UnlockBounded(SecretService* service, GList* objects, GError** e) {
  GAsyncResult* r = AwaitBounded([&](GAsyncReadyCallback done, gpointer out) {
    secret_service_unlock(service, objects, nullptr, done, out);
  });
  if (!r) {
    SetGivenUp(e, true);
    return 0;
  }
  const gint unlocked = secret_service_unlock_finish(service, r, nullptr, e);
  g_object_unref(r);
  return unlocked;
}

// Deleting an item may put up the keychain's prompt too.
bool DeleteBounded(SecretItem* item, GError** e) {
  GAsyncResult* r = AwaitBounded([&](GAsyncReadyCallback done, gpointer out) {
    secret_item_delete(item, nullptr, done, out);
  });
  if (!r) {
    SetGivenUp(e, true);
    return false;
  }
  const gboolean deleted = secret_item_delete_finish(item, r, e);
  g_object_unref(r);
  return deleted;
}

// The items found (in one collection, or in every one without it), with their secrets, as
// an unlocked keychain gives them. Locked ones are unlocked through the desktop's prompt
// (asked once), then looked up again: an item read while its collection was locked keeps
// what the keychain showed of it then (an empty label). nullptr and no error: none found,
// or *locked when the unlock was refused.
GList* SearchReadable(SecretService* service, SecretCollection* in, const SecretSchema* schema, GHashTable* attrs,
                      bool* locked, GError** e) {
  *locked = false;
  const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
  GList* items = SearchBounded(service, in, schema, attrs, flags, e);
  GList* lockedItems = nullptr;
  for (GList* l = items; l; l = l->next)
    if (secret_item_get_locked(SECRET_ITEM(l->data))) lockedItems = g_list_prepend(lockedItems, l->data);
  if (!lockedItems) return items;
  const gint unlocked = UnlockBounded(service, lockedItems, e);
  g_list_free(lockedItems);
  g_list_free_full(items, g_object_unref);
  if (*e) return nullptr;
  if (unlocked == 0) {
    *locked = true;
    return nullptr;
  }
  return SearchBounded(service, in, schema, attrs, flags, e);
}

// The default collection, unlocked: made first when there is none (the keychain's prompt
// for a new keyring), unlocked through its prompt when locked. Nothing is stored until it
// is there, so a prompt given up and answered later stores nothing. nullptr and no error
// when a prompt was cancelled.
SecretCollection* WritableCollection(SecretService* service, GError** e) {
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, e);
  if (*e) return nullptr;
  if (!collection) {
    GAsyncResult* r = AwaitBounded([&](GAsyncReadyCallback done, gpointer out) {
      secret_collection_create(service, "Default keyring", SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_CREATE_NONE,
                               nullptr, done, out);
    });
    if (!r) {
      SetGivenUp(e, true);
      return nullptr;
    }
    collection = secret_collection_create_finish(r, e);
    g_object_unref(r);
    if (!collection) return nullptr;
  }
  if (secret_collection_get_locked(collection)) {
    GList one{collection, nullptr, nullptr};
    if (UnlockBounded(service, &one, e) == 0) {
      g_object_unref(collection);
      return nullptr;
    }
  }
  return collection;
}

// Network passwords as the desktop's mail and web programs store them.
const SecretSchema* NetworkSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.gnome.keyring.NetworkPassword";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[2] = {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER};
    return s;
  }();
  return &schema;
}

GHashTable* Attributes(const QString& service, const QString* account) {
  GHashTable* attrs = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(attrs, g_strdup("service"), g_strdup(service.toUtf8().constData()));
  if (account) g_hash_table_insert(attrs, g_strdup("account"), g_strdup(account->toUtf8().constData()));
  return attrs;
}

QString ObjectPath(SecretItem* item) { return QString::fromUtf8(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item))); }

// The newest of the items found (a keychain may hold more than one of a service).
SecretItem* Newest(GList* items) {
  SecretItem* best = nullptr;
  for (GList* l = items; l; l = l->next) {
    auto* item = SECRET_ITEM(l->data);
    if (!best || secret_item_get_modified(item) > secret_item_get_modified(best)) best = item;
  }
  return best;
}

// The newest of the items found (in one collection, or in every one without it) and its
// secret, read as an unlocked keychain gives them; false with error set (or *e) when there
// is none or it stays locked. *found is the caller's to unref.
bool ReadNewest(SecretService* service, SecretCollection* in, const SecretSchema* schema, GHashTable* attrs,
                const QString& none, KeychainError& error, SecretItem** found, QString& password, GError** e) {
  bool locked = false;
  GList* items = SearchReadable(service, in, schema, attrs, &locked, e);
  if (*e) return false;
  if (locked) {
    error = {KeychainError::Code::Locked, QStringLiteral("the keychain stayed locked")};
    return false;
  }
  if (!items) {
    error = {KeychainError::Code::NotFound, none};
    return false;
  }
  SecretItem* item = Newest(items);
  SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
  if (value) {
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    password = QString::fromUtf8(data, qsizetype(length));
    secret_value_unref(value);
    *found = SECRET_ITEM(g_object_ref(item));
  } else {
    error = {KeychainError::Code::Locked, QStringLiteral("the keychain item is locked")};
  }
  g_list_free_full(items, g_object_unref);
  return value != nullptr;
}

// The Secret Service runs on the bus now, or the bus can start it.
bool BusKnows(GDBusConnection* bus) {
  auto ask = [bus](const char* method, GVariant* args) -> GVariant* {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  };
  bool known = false;
  if (GVariant* r = ask("NameHasOwner", g_variant_new("(s)", kSecretsBusName))) {
    gboolean has = FALSE;
    g_variant_get(r, "(b)", &has);
    g_variant_unref(r);
    known = has;
  }
  if (!known) {
    if (GVariant* r = ask("ListActivatableNames", nullptr)) {
      GVariantIter* names = nullptr;
      g_variant_get(r, "(as)", &names);
      const gchar* name = nullptr;
      while (!known && g_variant_iter_next(names, "&s", &name)) known = g_strcmp0(name, kSecretsBusName) == 0;
      g_variant_iter_free(names);
      g_variant_unref(r);
    }
  }
  return known;
}

// Whether the service holding the keychain's name on the bus answers at all. A daemon
// stopped or hung there takes every call and answers none: each would wait for the bus's
// own time-out (25 s), and a first connection makes two such calls before anything is
// known. A ping before any call tells it within kPingMs, and a quit ends that wait at
// once. No owner (nothing there, or a service the bus starts on demand) is left to the
// connection to find.
bool ServiceAnswers(GError** e) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return true;
  GAsyncResult* r = AwaitBounded([&](GAsyncReadyCallback done, gpointer out) {
    g_dbus_connection_call(bus, kSecretsBusName, "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kPingMs, nullptr, done, out);
  });
  bool answers = true;
  if (!r) {
    SetGivenUp(e);
    answers = false;
  } else {
    GError* failed = nullptr;
    if (GVariant* reply = g_dbus_connection_call_finish(bus, r, &failed)) g_variant_unref(reply);
    g_object_unref(r);
    if (g_error_matches(failed, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      g_propagate_error(e, failed);
      answers = false;
    } else if (failed) {
      g_error_free(failed);
    }
  }
  g_object_unref(bus);
  return answers;
}

// What a failed call tells the caller. A call given up (its prompt left up, or the quit)
// leaves the keychain as it was, locked as far as the program knows, as a cancelled
// prompt does. A service that left the bus during the call, or stopped answering (the
// bus's own time limit, or no answer to the ping at ours), is said as not answering:
// no prompt of it is waiting for the user.
KeychainError ErrorOf(const GError* e, bool reached) {
  using Code = KeychainError::Code;
  if (e->domain == GivenUpDomain()) {
    switch (e->code) {
      case kServiceLeft: return {Code::NoAnswer, QStringLiteral("the keychain's service left the bus during the call")};
      case kNoAnswer: return {Code::NoAnswer, QStringLiteral("the keychain stopped answering"), false, true};
      case kPromptLeftOpen:
        return {Code::Locked, QStringLiteral("the keychain's prompt was left unanswered until the time limit"), true,
                true};
      default:
        return {reached ? Code::Locked : Code::NoKeychain,
                QStringLiteral("the keychain gave no answer (the time limit, or the quit came)"), false, true};
    }
  }
  if (g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
    return {Code::NoAnswer, QStringLiteral("the keychain's service left the bus during the call")};
  if (g_error_matches(e, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) || g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
      g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT))
    return {Code::NoAnswer, QStringLiteral("the keychain stopped answering"), false, true};
  if (!reached) return {Code::NoKeychain, QString::fromUtf8(e->message)};
  return {IsLocked(e) ? Code::Locked : Code::Failed, QString::fromUtf8(e->message)};
}

// Runs op with the keychain service, once more on a fresh connection when the first
// connection turned out stale. op reports through its GError or sets the error itself.
template <class Op>
bool WithService(KeychainError& error, Op&& op) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    ErrorSlot e;
    // Reaching the service can hang as long as a prompt (a daemon being started): bounded too.
    GAsyncResult* r = AwaitBounded([](GAsyncReadyCallback done, gpointer out) {
      secret_service_get(SECRET_SERVICE_OPEN_SESSION, nullptr, done, out);
    });
    SecretService* service = r ? secret_service_get_finish(r, &e) : nullptr;
    if (r)
      g_object_unref(r);
    else
      SetGivenUp(&e);
    bool ok = false;
    if (service) {
      ok = op(service, &e);
      g_object_unref(service);
    }
    if (ok) {
      error = {};
      return true;
    }
    if (!e.e) return false;
    if (attempt == 0 && IsStale(e.e)) {
      secret_service_disconnect();
      continue;
    }
    error = ErrorOf(e.e, service != nullptr);
    return false;
  }
  return false;
}

}  // namespace

struct KeychainItem::Bound {
  SecretItem* item = nullptr;
  explicit Bound(SecretItem* i) : item(SECRET_ITEM(g_object_ref(i))) {}
  ~Bound() { g_object_unref(item); }
};

KeychainItem::KeychainItem() = default;
KeychainItem::~KeychainItem() = default;

bool KeychainItem::IsBound() const { return bound_ != nullptr; }

int KeychainItem::KeychainCount() {
  KeychainError ignored;
  return KeychainCount(ignored);
}

int KeychainItem::KeychainCount(KeychainError& error) {
  error = {};
  // Tests use the keychain only when they started their own.
  if (testing::Enabled() && !testing::KeychainEnabled()) {
    error = {KeychainError::Code::NoKeychain, QStringLiteral("no keychain")};
    return 0;
  }
  ErrorSlot e;
  if (!ServiceAnswers(&e)) {
    error = ErrorOf(e.e, false);
    return 0;
  }
  const bool present = WithService(error, [](SecretService* service, GError**) {
    // Asked of the bus each time: the cached connection does not see a daemon that went.
    if (BusKnows(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)))) return true;
    secret_service_disconnect();
    return false;
  });
  if (present) return 1;
  if (error.code == KeychainError::Code::None) error = {KeychainError::Code::NoKeychain, QStringLiteral("no keychain")};
  return 0;
}

bool KeychainItem::HasDefaultCollection() {
  KeychainError ignored;
  return HasDefaultCollection(ignored);
}

bool KeychainItem::HasDefaultCollection(KeychainError& error) {
  if (KeychainCount(error) == 0) return false;
  return WithService(error, [](SecretService* service, GError** e) {
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, e);
    if (!collection) return false;
    g_object_unref(collection);
    return true;
  });
}

bool KeychainItem::FindPassword(QString& password) {
  bound_.reset();
  if (KeychainCount(error_) == 0) return false;
  return WithService(error_, [&](SecretService* service, GError** e) {
    // The collection the item is written to first: a copy in another keyring (locked, or
    // older) must neither hide it nor stand for it. Where it holds none, the item may
    // stand in another (the default keyring changed since it was written): every
    // collection is searched, and only those holding such an item are asked to unlock.
    const QString none = QStringLiteral("no item of service \"%1\"").arg(ServiceName);
    SecretCollection* collection = DefaultCollectionBounded(service, e);
    if (*e) return false;
    GHashTable* attrs = Attributes(ServiceName, nullptr);
    SecretItem* item = nullptr;
    bool ok = collection && ReadNewest(service, collection, Schema(), attrs, none, error_, &item, password, e);
    if (!ok && !*e && (!collection || error_.code == KeychainError::Code::NotFound))
      ok = ReadNewest(service, nullptr, Schema(), attrs, none, error_, &item, password, e);
    g_hash_table_unref(attrs);
    if (collection) g_object_unref(collection);
    if (!ok) return false;
    gchar* label = secret_item_get_label(item);
    Label = QString::fromUtf8(label);
    g_free(label);
    GHashTable* stored = secret_item_get_attributes(item);
    AccountName = QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(stored, "account")));
    g_hash_table_unref(stored);
    bound_ = std::make_unique<Bound>(item);
    g_object_unref(item);
    return true;
  });
}

bool KeychainItem::AddPassword(const QString& password) {
  if (KeychainCount(error_) == 0) return false;
  return WithService(error_, [&](SecretService* service, GError** e) {
    SecretCollection* collection = WritableCollection(service, e);
    if (!collection) {
      if (!*e) error_ = {KeychainError::Code::Locked, QStringLiteral("the keychain stayed locked")};
      return false;
    }
    const QByteArray where = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection));

    GHashTable* attrs = Attributes(ServiceName, &AccountName);
    const QByteArray secret = password.toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    const QByteArray label = Label.toUtf8();
    GAsyncResult* r = AwaitBounded([&](GAsyncReadyCallback done, gpointer out) {
      secret_service_store(service, Schema(), attrs, where.constData(), label.constData(), value, nullptr, done, out);
    });
    const gboolean stored = r ? secret_service_store_finish(service, r, e) : FALSE;
    if (r)
      g_object_unref(r);
    else
      SetGivenUp(e);
    secret_value_unref(value);
    if (!stored) {
      g_hash_table_unref(attrs);
      g_object_unref(collection);
      return false;
    }

    // The new item is in; an older item it did not replace in place goes now.
    GList* items = SearchBounded(service, collection, Schema(), attrs, SECRET_SEARCH_ALL, e);
    g_hash_table_unref(attrs);
    g_object_unref(collection);
    if (*e) {
      // Stored all the same; only the binding is lost.
      g_clear_error(e);
      bound_.reset();
      return true;
    }
    SecretItem* written = Newest(items);
    if (bound_ && (!written || ObjectPath(written) != ObjectPath(bound_->item))) {
      // A failure here leaves a stale duplicate behind; the newest item is the one read.
      GError* ignored = nullptr;
      DeleteBounded(bound_->item, &ignored);
      if (ignored) g_error_free(ignored);
    }
    bound_.reset();
    if (written) bound_ = std::make_unique<Bound>(written);
    g_list_free_full(items, g_object_unref);
    return true;
  });
}

bool KeychainItem::Remove() {
  if (!bound_) {
    error_ = {KeychainError::Code::NotFound, QStringLiteral("no item to remove")};
    return false;
  }
  ErrorSlot e;
  if (!DeleteBounded(bound_->item, &e)) {
    error_ = ErrorOf(e.e, true);
    return false;
  }
  bound_.reset();
  error_ = {};
  return true;
}

void KeychainItem::ReachTheTimeLimitNow() {
  if (g_mainWait) ReachTheLimit(g_mainWait);
}

bool KeychainItem::FindNetworkPassword(const QString& user, const QString& server, int port, QString& password,
                                       KeychainError& error) {
  if (KeychainCount(error) == 0) return false;
  return WithService(error, [&](SecretService* service, GError** e) {
    // The values go to the keychain as data, never through a command line.
    GHashTable* attrs = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attrs, g_strdup("user"), g_strdup(user.toUtf8().constData()));
    if (!server.isEmpty()) g_hash_table_insert(attrs, g_strdup("server"), g_strdup(server.toUtf8().constData()));
    if (port != 0) g_hash_table_insert(attrs, g_strdup("port"), g_strdup(QByteArray::number(port).constData()));
    SecretItem* item = nullptr;
    // Stored by other programs, in whichever keyring they chose.
    const bool ok = ReadNewest(service, nullptr, NetworkSchema(), attrs, QStringLiteral("no network password"), error,
                               &item, password, e);
    g_hash_table_unref(attrs);
    if (ok) g_object_unref(item);
    return ok;
  });
}

}  // namespace platform
