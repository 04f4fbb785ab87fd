// The program's sound effects. A file of the sound's name (bare, or with one of the
// extensions of SonExt) in the folder "KestrelgateSounds" of the preferences folder
// replaces the built-in sound and plays at the sound-effects volume.

#include "app/App.h"
#include "app/Resources.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/system/Sound.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace {

const QString kSoundFolder = QStringLiteral("KestrelgateSounds");

// The user's file for the sound, nil when there is none (or only a link whose target is
// gone).
platform::FolderItem userSoundFile(const platform::FolderItem& folder, const QString& name,
                                   const QStringList& extensions) {
  if (!folder.Exists()) return {};
  QString fileName;
  if (folder.Child(name).Exists()) {
    fileName = name;
  } else {
    for (const QString& e : extensions)
      if (folder.Child(name + e).Exists()) {
        fileName = name + e;
        break;
      }
  }
  if (fileName.isEmpty()) return {};
  platform::FolderItem f = folder.Child(fileName);
  if (f.IsAlias()) {
    f = folder.Child(fileName, true);
    if (f.isNull() || f.IsAlias()) return {};
  }
  return f;
}

// The accessor of the built-in sound of that name, none for a name outside the eight.
using SoundAccessor = platform::Sound* (*)();
SoundAccessor builtInSound(const QString& name) {
  static const std::pair<const char*, SoundAccessor> sounds[] = {
      {"Bop", Bop},   {"Msg", Msg},   {"Glass_t", Glass_t},         {"TuutTuut", TuutTuut},
      {"Whit", Whit}, {"Zoum", Zoum}, {"Mail_Sent_t", Mail_Sent_t}, {"ErreurDG", ErreurDG}};
  for (const auto& [soundName, accessor] : sounds)
    if (name == QLatin1String(soundName)) return accessor;
  return nullptr;
}

// The user sound folder: chosen at the first sound and kept for the run, whether or not
// it exists yet.
platform::FolderItem DossierSons;

}  // namespace

void WinMain::InitSoundFolder() { DossierSons = {}; }

void WinMain::JouerSon(const QString& name, bool wait) {
  if (DossierSons.isNull()) {
    if (!Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true))
      DossierSons = Fncts::RetDossCetApp().Child(kSoundFolder, true);
    else if (Fncts::DossierPref.IsAlias())
      DossierSons = Fncts::GetItemMoT_f(Fncts::DossierPref, true).Child(kSoundFolder, true);
    else
      DossierSons = Fncts::DossierPref.Child(kSoundFolder, true);
  }

  // A user's sound is opened anew each time, so that changes in the folder count at
  // once; the ones still playing are kept until they end.
  // They belong to the window, so none outlives it.
  static std::vector<QPointer<platform::Sound>> userSounds;
  std::erase_if(userSounds, [](const QPointer<platform::Sound>& s) {
    if (s && s->IsPlaying()) return false;
    delete s.data();
    return true;
  });
  static const QStringList kDefaultExtensions = {".aif", ".aiff", ".sfil", ".wav", ".mp3", ".aac"};
  const platform::FolderItem file = userSoundFile(DossierSons, name, SonExt.isEmpty() ? kDefaultExtensions : SonExt);
  if (!file.isNull()) {
    // A file that is not a sound this platform can open leaves the built-in one.
    if (std::unique_ptr<platform::Sound> snd = platform::Sound::Open(file.NativePath())) {
      snd->setVolume(App::instance().DefVolSon(-1, false));
      platform::Sound* played = snd.release();
      played->setParent(this);
      userSounds.emplace_back(played);
      Fncts::PlayT(played, wait);
      return;
    }
  }

  // A built-in sound that could not be read counts as played (PlayT takes none).
  if (SoundAccessor sound = builtInSound(name)) {
    Fncts::PlayT(sound(), wait);
    return;
  }
  platform::MessageBox(QStringLiteral("Error ! Please contact the authors, JouerSon\nThe sound '") + name +
                       QStringLiteral("' can't be founded !"));
}
