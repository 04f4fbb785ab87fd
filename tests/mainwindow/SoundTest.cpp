// The program's sounds through the sound recorder: a user's file in "KestrelgateSounds"
// replaces the built-in sound (bare name first, then the extensions in order, links
// followed), at the sound-effects volume; anything unusable leaves the built-in sound.

#include "tests/mainwindow/MainWindowFixture.h"

#include "common/Fncts.h"
#include "platform/system/Resources.h"
#include "platform/system/Sound.h"
#include "tests/support/NotAFile.h"

#include <QDir>
#include <QFile>

namespace pt = platform::testing;

namespace {

QByteArray wav() {
  QFile f(platform::ResourcesFolder() + "/Whit.wav");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// The file the sound was played from, and at what volume.
std::pair<QString, int> play(WinMain& w, const QString& name) {
  pt::ClearSoundPlays();
  w.JouerSon(name, false);
  const auto plays = pt::SoundPlays();
  if (plays.size() != 1) {
    ADD_FAILURE() << "plays: " << plays.size();
    return {};
  }
  return {plays[0].path, plays[0].volume};
}

}  // namespace

TEST_F(MainWindowTest, UserSoundsReplaceTheBuiltInOnes) {
  WinMain& w = window();
  const QString prefs = kgtest::TempHome() + "/prefs";
  QDir().mkpath(prefs);
  Fncts::DossierPref = platform::FolderItem(prefs);
  app().DefVolSon(35, true);
  const QString builtInBop = platform::ResourcesFolder() + "/Bop.wav";

  // No folder yet: the built-in sound at its own volume.
  EXPECT_EQ(play(w, "Bop").first, builtInBop);

  // The folder made while the program runs counts from the next sound on.
  const QString sounds = prefs + "/KestrelgateSounds";
  kgtest::WriteFile(sounds + "/Bop.wav", wav());
  kgtest::WriteFile(sounds + "/Bop.aiff", wav());
  EXPECT_EQ(play(w, "Bop"), std::make_pair(sounds + "/Bop.aiff", 35));  // ".aiff" before ".wav"
  kgtest::WriteFile(sounds + "/Bop.aif", wav());
  EXPECT_EQ(play(w, "Bop").first, sounds + "/Bop.aif");  // ".aif" first
  kgtest::WriteFile(sounds + "/Bop", wav());
  EXPECT_EQ(play(w, "Bop").first, sounds + "/Bop");  // the bare name wins

  // A link plays its target; a link whose target is gone, or a file that is no sound,
  // leaves the built-in sound.
  const QString elsewhere = kgtest::WriteFile(kgtest::TempHome() + "/elsewhere/chime.wav", wav());
  ASSERT_TRUE(QFile::link(elsewhere, sounds + "/Whit.wav"));
  EXPECT_EQ(play(w, "Whit").first, elsewhere);
  ASSERT_TRUE(QFile::link(kgtest::TempHome() + "/gone.wav", sounds + "/Zoum.wav"));
  EXPECT_EQ(play(w, "Zoum").first, platform::ResourcesFolder() + "/Zoum.wav");
  kgtest::WriteFile(sounds + "/Msg.wav", "not a sound");
  EXPECT_EQ(play(w, "Msg").first, platform::ResourcesFolder() + "/Msg.wav");
  // So does a named pipe, at once: nothing waits for a writer.
  kgtest::MakeNotAFile(kgtest::NotAFile::Fifo, sounds + "/TuutTuut.wav");
  EXPECT_EQ(play(w, "TuutTuut").first, platform::ResourcesFolder() + "/TuutTuut.wav");

  // The folder chosen at the first sound stays for the run.
  const QString moved = kgtest::TempHome() + "/moved";
  kgtest::WriteFile(moved + "/KestrelgateSounds/Glass_t.wav", wav());
  Fncts::DossierPref = platform::FolderItem(moved);
  EXPECT_EQ(play(w, "Glass_t").first, platform::ResourcesFolder() + "/Glass_t.wav");

  // A name outside the program's sounds: the developer message, no sound.
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const pt::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors, JouerSon\nThe sound 'Bip' can't be founded !");
  });
  pt::ClearSoundPlays();
  w.JouerSon("Bip", false);
  EXPECT_TRUE(pt::SoundPlays().empty());
  EXPECT_EQ(dialogs.pending(), 0);

  // Gone again: the built-in sounds play (the folder stays chosen for the run).
  QDir(sounds).removeRecursively();
  EXPECT_EQ(play(w, "Whit").first, platform::ResourcesFolder() + "/Whit.wav");
}

// A long sound of the user's played again while it still plays (a fetch's end after
// another): each play has its own sound object, all of them share one copy of the data.
// A file changed in between is another sound, with data of its own.
TEST_F(MainWindowTest, ALongUserSoundPlayedAgainHoldsOneCopyOfItsData) {
  WinMain& w = window();
  const QString prefs = kgtest::TempHome() + "/prefs-long";
  Fncts::DossierPref = platform::FolderItem(prefs);
  // A minute of 8-bit mono samples at 8 kHz.
  const auto longWav = [](char sample) {
    return kgtest::Wav8BitMono(8000, QByteArray(8000 * 60, sample));
  };
  const QString file = kgtest::WriteFile(prefs + "/KestrelgateSounds/Glass_t.wav", longWav('\x70'));
  const int objects = pt::SoundObjects();
  const qint64 bytes = pt::SoundDataBytes();

  pt::ClearSoundPlays();
  for (int i = 0; i < 4; ++i) w.JouerSon("Glass_t", false);
  ASSERT_EQ(pt::SoundPlays().size(), 4u);
  EXPECT_EQ(pt::SoundPlays().back().path, file);
  EXPECT_EQ(pt::SoundObjects(), objects + 4) << "every play is still playing";
  EXPECT_EQ(pt::SoundDataBytes() - bytes, 8000 * 60) << "the plays hold more than one copy";

  kgtest::WriteFile(file, longWav('\x10'));
  w.JouerSon("Glass_t", false);
  EXPECT_EQ(pt::SoundObjects(), objects + 5);
  EXPECT_EQ(pt::SoundDataBytes() - bytes, 2 * 8000 * 60) << "the changed file plays the former sound";
}
