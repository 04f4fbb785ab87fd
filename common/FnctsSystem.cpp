#include "common/FnctsSystem.h"

#include "common/FnctsDialogs.h"
#include "common/FnctsTexts.h"
#include "texts/Localisation.h"

#include "platform/core/AppServices.h"
#include "platform/core/Application.h"
#include "platform/controls/DesktopControl.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/MessageDialog.h"
#include "platform/system/FolderItem.h"
#include "platform/system/Sound.h"
#include "platform/core/System.h"
#include "platform/core/Thread.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace Fncts {

namespace {

// Rate limit of PlayT: recent plays, and the tick of the last accepted one.
int iNbrSon = 0;
std::int64_t TpDerTicks = 0;
// Copies started over a sound that was still playing, kept until they have ended.
std::vector<std::shared_ptr<platform::Sound>> g_copies;

// The copies go with the program's application object, before Qt's own: a sound object
// left for the exit handlers would be destroyed after its audio backend.
void ReleaseCopiesWithTheApp() {
  static QPointer<QObject> watched;
  QObject* app = platform::DesktopApplication::current();
  if (!app || watched == app) return;
  watched = app;
  QObject::connect(app, &QObject::destroyed, [] { g_copies.clear(); });
}

constexpr int kMaxPlays = 50;
constexpr int kLeakTicks = 12;
constexpr int kFailedPlayTicks = 120;
// A sound "played to its end" is given this much more than its length, so no desktop
// without audio output can hold the program up.
constexpr int kEndMarginMs = 500;
// ... and no more than this in all: the program's own sounds last about a second, and a
// longer sound of the user's plays on while the program goes on.
constexpr int kLongestWaitMs = 3000;

}  // namespace

void Pause(std::uint16_t ticks, bool pump) {
  const std::int64_t end = platform::Ticks() + ticks;
  for (;;) {
    if (platform::Ticks() >= end) return;
    if (pump) {
      platform::MessageBox(QStringLiteral("Error ! Please contact the authors, Fncts - Pause should no longer use App.DoEvents !"));
      const platform::DesktopApplication::WaitInsideAnEvent inside;
      QCoreApplication::processEvents();
    }
    // The first microsecond at which the tick counter reaches end.
    const std::int64_t endUs = (end * 1000000 + 59) / 60;
    const std::int64_t leftUs = endUs - platform::Microseconds();
    platform::Thread::SleepCurrent(int(std::max<std::int64_t>(1, (leftUs + 999) / 1000)));
  }
}

void BeepNbT(int count) {
  if (count <= 0) return;
  platform::Beep();
  for (int i = 2; i <= count; ++i) {
    Pause(10, false);
    platform::Beep();
  }
}

void PlayT(platform::Sound* sound, bool wait) {
  const std::int64_t now = platform::Ticks();
  const double leaked = std::floor(double(now - TpDerTicks) / kLeakTicks);
  if (leaked > 0) iNbrSon = leaked >= iNbrSon ? 0 : iNbrSon - int(leaked);
  if (iNbrSon >= kMaxPlays) return;
  TpDerTicks = now;
  ++iNbrSon;
  if (!sound) return;

  std::erase_if(g_copies, [](const std::shared_ptr<platform::Sound>& s) { return !s->IsPlaying(); });
  try {
    std::shared_ptr<platform::Sound> copy;
    platform::Sound* played = sound;
    if (sound->IsPlaying()) {
      copy = sound->Clone();
      if (!copy) {
        TpDerTicks += kFailedPlayTicks;
        return;
      }
      ReleaseCopiesWithTheApp();
      g_copies.push_back(copy);
      played = copy.get();
    }
    played->Play();
    if (wait) played->WaitUntilStopped(std::min(played->LengthMs() + kEndMarginMs, kLongestWaitMs));
  } catch (const std::exception&) {
    TpDerTicks += kFailedPlayTicks;
  }
}

void InitPlayCount() {
  iNbrSon = 0;
  TpDerTicks = 0;
  g_copies.clear();
}

AfterWait::AfterWait(platform::DesktopWindow* window) : guard_(window), window_(window) {}

bool AfterWait::GoOn() const {
  if (platform::DesktopApplication::InForcedQuit()) return false;
  return !window_ || (guard_ && !window_->IsClosed());
}

void DecPosCtrl(platform::DesktopWindow* window) {
  if (!window) return;
  using Kinds = platform::DesktopControl::Kinds;
  for (int i = 0; i < window->ControlCount(); ++i) {
    platform::DesktopControl* c = window->ControlAt(i);
    if (!c) continue;
    int shift = 0;
    switch (c->Kind()) {
      case Kinds::TextField: shift = -1; break;
      case Kinds::TextArea: shift = 0; break;
      case Kinds::Label: shift = 0; break;
      case Kinds::Slider: shift = 2; break;
      case Kinds::ProgressBar: shift = 0; break;
      case Kinds::UpDownArrows: shift = -1; break;
      case Kinds::SegmentedButton:
      case Kinds::Other: continue;
    }
    c->setTop(c->Top() + shift);
  }
}

void PressPapTxt(const QString& text) { platform::SetClipboardText(text); }

void AppliAuPplan() { platform::ActivateApplication(); }

void BounceIconDock() { platform::RequestAttention(); }

namespace {

// Without a handler the desktop would say nothing.
void notOpened(const QString& model, const QString& name, const QString& explanation) {
  BeepNbT(1);
  MyDialogBox(FracTexte(model, 1) + name + FracTexte(model, 2), explanation, Localisation::Btn_Ok(), QString(),
              QString(), 1, nullptr, true);
}

}  // namespace

bool ShowAddress(const QString& address) {
  const auto report = [address] {
    notOpened(Localisation::Txt_AdresseNonOuverte(), address, Localisation::Txt_ChoisirNavigateur());
  };
  // An opener that starts but fails says so later, as one that cannot start does now.
  if (platform::ShowURL(address, report)) return true;
  report();
  return false;
}

bool ShowFolder(const platform::FolderItem& folder) {
  if (folder.Open()) return true;
  notOpened(Localisation::Txt_DossierNonOuvert(), folder.NativePath(), Localisation::Txt_ChoisirGestFichiers());
  return false;
}

}  // namespace Fncts
