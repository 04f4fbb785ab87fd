// The built-in resources by name and their three loading rules, and the sound volume.

#include "app/App.h"
#include "app/Resources.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "platform/system/Resources.h"
#include "platform/system/Sound.h"
#include "tests/support/NotAFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

namespace {

using SoundAccessor = platform::Sound* (*)();
using PictureAccessor = QPixmap (*)();

// The name is both what Name() must answer and the base name of the WAV file under :/resources, so
// a spelling error here fails both checks.
struct NamedSound {
  const char* name;
  SoundAccessor get;
};
// Two tests walk this table. The count of nine distinct contents in the first of them has to
// follow when a row is added or taken away.
const NamedSound kSounds[] = {{"Bip", Bip},       {"Bop", Bop},   {"Msg", Msg},
                              {"Glass_t", Glass_t}, {"TuutTuut", TuutTuut}, {"Whit", Whit},
                              {"Zoum", Zoum},     {"Mail_Sent_t", Mail_Sent_t}, {"ErreurDG", ErreurDG}};

// A folder holding a copy of the built-in resources, so a test can take files away.
QString copyOfResources(const QStringList& leaveOut) {
  // The folder has the same path on each call within one home, so it is emptied first; otherwise a
  // file copied earlier would still be there although leaveOut names it. The accessors read from
  // the copy once SetResourcesFolder has been called, and later changes a test makes in the
  // returned folder are what they then meet.
  const QString dir = kgtest::TempHome() + "/Resources";
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  for (const QString& name : QDir(":/resources").entryList(QDir::Files))
    if (!leaveOut.contains(name)) QFile::copy(":/resources/" + name, dir + "/" + name);
  platform::testing::SetResourcesFolder(dir);
  return dir;
}

// Each case starts as the program does, nothing loaded yet, and leaves the embedded
// resources in place.
class ResourcesFixture : public ::testing::Test {
protected:
  // Found sounds, missing sounds and text tables are all remembered for the run, as the tests
  // below show. Without this reset a result from one test would decide the next one.
  void SetUp() override { Startup::InitModules(); }
  // Taking the folder away again belongs here and not at the end of a test body, because a failing
  // ASSERT leaves the body early while TearDown still runs.
  void TearDown() override { platform::testing::SetResourcesFolder(std::nullopt); }
};
using Resources = ResourcesFixture;
using DefVolSon = ResourcesFixture;

}  // namespace

TEST_F(Resources, TheNineSoundsAreShortDistinctAndAlwaysTheSameObject) {
  QSet<QByteArray> contents;
  for (const NamedSound& s : kSounds) {
    SCOPED_TRACE(s.name);
    platform::Sound* sound = s.get();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Name(), s.name);
    EXPECT_GT(sound->LengthMs(), 50);
    EXPECT_LT(sound->LengthMs(), 1000);
    // A second call has to give the same pointer, not an equal copy: DefVolSon sets the volume on
    // the object, and a later play through the accessor must find it there.
    EXPECT_EQ(s.get(), sound);
    QFile f(QString(":/resources/") + s.name + ".wav");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    contents.insert(f.readAll());
  }
  // The set keeps equal byte arrays once, so two sound files with the same content would leave
  // eight entries or fewer.
  EXPECT_EQ(contents.size(), 9);
}

// Sizes are compared exactly, and colours by relation between channels at one pixel, so a redrawn
// dot passes as long as it stays clearly grey, red or green.
TEST_F(Resources, TheEightPicturesHaveTheirSizesAndTheDotsTheirColours) {
  struct Case {
    const char* name;
    PictureAccessor get;
    QSize size;
  };
  const Case cases[] = {{"IconApp_1024", IconApp_1024, {1024, 1024}},
                        {"IconApp_128", IconApp_128, {128, 128}},
                        {"ImgConnect", ImgConnect, {128, 64}},
                        {"PtitPointGris", PtitPointGris, {10, 10}},
                        {"PtitPointRouge", PtitPointRouge, {10, 10}},
                        {"PtitPointVert", PtitPointVert, {10, 10}},
                        {"Vorn_Logo_Lm", Vorn_Logo_Lm, {256, 256}},
                        {"Vorn_Logo_Dm", Vorn_Logo_Dm, {256, 256}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPixmap pic = c.get();
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.size(), c.size);
  }
  // Pixel (5, 5) is next to the centre of a 10 by 10 picture, well inside the dot and away from
  // its edge.
  const QColor grey = PtitPointGris().toImage().pixelColor(5, 5);
  const QColor red = PtitPointRouge().toImage().pixelColor(5, 5);
  const QColor green = PtitPointVert().toImage().pixelColor(5, 5);
  // Grey means nearly equal channels. For (120, 121, 119) the sum is 1 + 2 = 3, which passes;
  // (120, 124, 119) gives 4 + 5 = 9 and fails.
  EXPECT_LE(std::abs(grey.red() - grey.green()) + std::abs(grey.green() - grey.blue()), 4);
  // The ratio asks for a dominant channel without fixing a shade: red 200 with green 90 passes,
  // since 200 is more than 180, while green 100 would fail.
  EXPECT_GT(red.red(), 2 * red.green());
  EXPECT_GT(green.green(), 2 * green.red());
  // The two logos are for light and dark backgrounds.
  EXPECT_LT(Vorn_Logo_Lm().toImage().pixelColor(128, 22).lightness(), 100);
  // Lightness runs from 0 to 255. The same pixel is taken in both logos: dark, below 100, in the
  // one for light backgrounds, and bright, above 180, in this one.
  EXPECT_GT(Vorn_Logo_Dm().toImage().pixelColor(128, 22).lightness(), 180);
}

// Covers two ways for a sound to be absent, no file and a file with the wrong content, and shows
// that neither stops the other sounds of the same folder from loading.
TEST_F(Resources, AMissingSoundStaysMissingForTheRun) {
  const QString dir = copyOfResources({"Zoum.wav"});
  // A file copied out of Qt's resources keeps their read-only permissions, so the copy is removed
  // and a new file made under the name instead of being opened for writing.
  QFile(dir + "/Bop.wav").remove();
  QFile bad(dir + "/Bop.wav");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a sound at all");
  bad.close();

  // This first call is the one that records the miss. The file is put back only after it, so the
  // null answer further down can only come from memory, not from the folder.
  EXPECT_EQ(Zoum(), nullptr);
  EXPECT_EQ(Bop(), nullptr) << "a file that is no sound gives no sound";
  ASSERT_NE(Bip(), nullptr);
  EXPECT_TRUE(Bip()->Name() == "Bip");

  ASSERT_TRUE(QFile::copy(":/resources/Zoum.wav", dir + "/Zoum.wav"));
  EXPECT_EQ(Zoum(), nullptr) << "not tried again";
  // The player accepts none.
  Fncts::PlayT(Zoum(), true);
}

// Pictures follow the opposite rule to sounds: a miss is not remembered. The dot is asked for
// twice while absent, and once its file is copied in, the next call finds it.
TEST_F(Resources, AMissingPictureIsTriedAgainUntilFound) {
  const QString dir = copyOfResources({"PtitPointVert.png", "IconApp_1024.png"});
  EXPECT_TRUE(PtitPointVert().isNull());
  EXPECT_TRUE(PtitPointVert().isNull());
  EXPECT_FALSE(PtitPointRouge().isNull());
  ASSERT_TRUE(QFile::copy(":/resources/PtitPointVert.png", dir + "/PtitPointVert.png"));
  EXPECT_FALSE(PtitPointVert().isNull());

  // The big icon is looked up with its extension: a file without one is not it.
  ASSERT_TRUE(QFile::copy(":/resources/IconApp_1024.png", dir + "/IconApp_1024"));
  EXPECT_TRUE(IconApp_1024().isNull());
  // The same bytes are found as soon as the name carries the extension, so the null picture just
  // before came from the name and not from the content.
  ASSERT_TRUE(QFile::rename(dir + "/IconApp_1024", dir + "/IconApp_1024.png"));
  EXPECT_FALSE(IconApp_1024().isNull());
}

// A table is read at its first use and kept, whether it was found or not. Removing the file
// afterwards shows the first half of that rule, and creating one too late shows the second.
TEST_F(Resources, TextTablesAreReadOnceAsBytes) {
  const QString dir = copyOfResources({});
  // The byte E9 followed by a plain letter is not valid UTF-8, so decoding and encoding the text
  // again would change it. The carriage return would likewise show a conversion of line ends. The
  // twelve bytes are compared as they are.
  const QByteArray latin1("Z\xe9ro\tUTC\t0\r\n", 12);
  QFile f(dir + "/Z_Tab_Dec_Hor.txt");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(latin1);
  f.close();

  EXPECT_EQ(Z_Tab_Dec_Hor(), latin1) << "no encoding is applied";
  QFile::remove(dir + "/Z_Tab_Dec_Hor.txt");
  EXPECT_EQ(Z_Tab_Dec_Hor(), latin1) << "never read again";

  QFile::remove(dir + "/Z_ListeCodeUTF8.txt");
  // This call fixes the empty answer for the run. It must come before the file is written, or the
  // later check would read "late".
  EXPECT_EQ(Z_ListeCodeUTF8(), QByteArray());
  QFile g(dir + "/Z_ListeCodeUTF8.txt");
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write("late");
  g.close();
  EXPECT_EQ(Z_ListeCodeUTF8(), QByteArray()) << "a missing table stays empty for the run";
}

// The two script tables of a keychain tool's output are not shipped: asking for one is a
// fault that says so.
TEST_F(Resources, TheKeychainScriptTablesSayTheyAreNotShipped) {
  copyOfResources({});
  kgtest::ScriptedDialogs dialogs;
  // One answer is prepared per table, in the order in which the tables are asked for below. The
  // lambda takes name by value because it runs after the loop variable is gone.
  for (const char* name : {"Z_hexa_to_utf8", "Z_octal_Escaped_To_text"})
    dialogs.answer(1, [name](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.startsWith("Error ! Please contact the authors. " + QString(name) + " is not shipped"))
          << r.message.toStdString();
    });
  EXPECT_TRUE(Z_hexa_to_utf8().isEmpty());
  EXPECT_TRUE(Z_octal_Escaped_To_text().isEmpty());
  // Both prepared answers must be used up. Without this check an accessor that returned empty
  // without a dialog would pass, since the message test sits inside the answer.
  EXPECT_EQ(dialogs.pending(), 0);
}

// With no folder at all, each kind of resource gives its own form of nothing: a null pointer, a
// null picture and an empty table.
TEST_F(Resources, NoResourcesFolderGivesNothing) {
  platform::testing::SetResourcesFolder(kgtest::TempHome() + "/no such folder");
  EXPECT_EQ(Msg(), nullptr);
  EXPECT_TRUE(ImgConnect().isNull());
  EXPECT_TRUE(Z_Tab_Dec_Hor().isEmpty());
}

// The second argument chooses between setting and only reading. When setting, the values tried
// outside 0 to 100 become 80: 101 gives 80, 55 stays 55, and -1 gives 80 again. Zero is a volume
// of its own and is kept, not taken for "unset".
TEST_F(DefVolSon, HoldsOneVolumeForEveryBuiltInSound) {
  App app;
  EXPECT_EQ(app.DefVolSon(-1, false), 0) << "nothing set yet";
  EXPECT_EQ(app.DefVolSon(101, true), 80);
  for (const NamedSound& s : kSounds) EXPECT_EQ(s.get()->Volume(), 80) << s.name;
  EXPECT_EQ(app.DefVolSon(55, true), 55);
  // Reading with -1 changes nothing: it answers the 55 set just before, while the same -1 with
  // true puts the volume back to 80.
  EXPECT_EQ(app.DefVolSon(-1, false), 55);
  EXPECT_EQ(app.DefVolSon(-1, true), 80);
  EXPECT_EQ(app.DefVolSon(0, true), 0);

  // The volume set through the accessor is the one a play is heard at.
  app.DefVolSon(35, true);
  // Earlier plays are dropped first, so that the single entry expected below is the one made by
  // the next line.
  platform::testing::ClearSoundPlays();
  Fncts::PlayT(Glass_t(), false);
  ASSERT_EQ(platform::testing::SoundPlays().size(), 1u);
  EXPECT_EQ(platform::testing::SoundPlays()[0].name, "Glass_t");
  EXPECT_EQ(platform::testing::SoundPlays()[0].volume, 35);
}

TEST(WavLength, ReadsTheHeaderAndRefusesWhatIsNoSound) {
  // Builds a WAV file with one channel of 8 bits. dataBytes is the length the header claims and
  // present the number of bytes that follow, so a test can let the two disagree.
  auto header = [](quint16 format, quint32 byteRate, quint32 dataBytes, qsizetype present) {
    // The length is given because the text holds zero bytes; a plain C string would end after
    // "RIFF". The integers after it are appended in the machine's byte order, which has to be
    // little-endian for WAV.
    QByteArray out("RIFF\0\0\0\0WAVEfmt ", 16);
    auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    u32(16);
    u16(format);
    u16(1);
    // The sample rate and the byte rate are the same number here, because one channel of 8 bits
    // takes one byte per sample.
    u32(byteRate);
    u32(byteRate);
    u16(1);
    u16(8);
    out += "data";
    u32(dataBytes);
    return out + QByteArray(present, '\x80');
  };
  struct Case {
    const char* what;
    QByteArray data;
    int ms;
  };
  // The duration is the bytes present divided by the byte rate: 4000 / 8000 is 500 ms. Where 8000
  // bytes are claimed but 800 follow, the answer is 800 / 8000, or 100 ms. A zero byte rate must
  // give -1 and not a division by zero.
  const Case cases[] = {
      {"half a second", header(1, 8000, 4000, 4000), 500},
      {"data cut short counts what is there", header(1, 8000, 8000, 800), 100},
      {"compressed format", header(2, 8000, 4000, 4000), -1},
      {"no data", header(1, 8000, 0, 0), -1},
      {"zero byte rate", header(1, 0, 4000, 4000), -1},
      {"not RIFF", QByteArray("ID3\x03 some mp3 bytes"), -1},
      {"empty", QByteArray(), -1},
      {"header only", QByteArray("RIFF\0\0\0\0WAVE", 12), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::WavLengthMs(c.data), c.ms) << c.what;
}

// A sound is decoded at once into what the audio output takes: 8-bit unsigned, 16- and
// 32-bit signed and 32-bit float samples as they are, 24-bit ones widened to 32 bits,
// 64-bit floats narrowed to 32; a format the output cannot take gives no sound, and so
// do a rate or a channel count no audio output takes (a few hertz crash the output).
TEST(WavDecoding, GivesTheSamplesTheOutputTakes) {
  // ExtensibleInSixteenBytes carries the extensible mark without the extension that should hold
  // the real format, and DataFirst puts the samples before their description. Both are refused
  // below.
  enum Layout { Plain, Extensible, ExtensibleInSixteenBytes, DataFirst };
  auto wav = [](quint16 format, quint16 channels, quint16 bits, const QByteArray& samples, Layout layout,
                quint32 rate = 8000) {
    QByteArray fmt;
    auto u32 = [&](quint32 v) { fmt.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { fmt.append(reinterpret_cast<const char*>(&v), 2); };
    // Bytes per frame, one sample for each channel: 32 channels of 16 bits give 64. The byte rate
    // written in the header is this times the sample rate.
    const quint16 block = quint16(channels * bits / 8);
    u16(layout == Extensible || layout == ExtensibleInSixteenBytes ? 0xFFFE : format), u16(channels), u32(rate),
        u32(rate * block), u16(block), u16(bits);
    if (layout == Extensible) {
      // In an extensible header the format field only holds the mark 0xFFFE, and the real format
      // opens the 16-byte sub-format. The 22 counts what follows it: 2 bytes of valid bits, 4 of
      // channel mask and 16 of sub-format.
      u16(22), u16(bits), u32(0), u16(format);
      fmt += QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    const quint32 fmtSize = quint32(fmt.size()), dataSize = quint32(samples.size());
    const QByteArray fmtChunk = "fmt " + QByteArray(reinterpret_cast<const char*>(&fmtSize), 4) + fmt;
    const QByteArray dataChunk = "data" + QByteArray(reinterpret_cast<const char*>(&dataSize), 4) + samples;
    const QByteArray out("RIFF\0\0\0\0WAVE", 12);
    return layout == DataFirst ? out + dataChunk + fmtChunk : out + fmtChunk + dataChunk;
  };
  // One half is exact in both float widths, so narrowing the 64-bit sample must give the very
  // bytes of halfFloat and no tolerance is needed.
  const double half = 0.5;
  const float halfFloat = 0.5f;
  struct Case {
    const char* what;
    QByteArray file;
    std::optional<platform::Sound::Pcm> pcm;
  };
  using Pcm = platform::Sound::Pcm;
  // One frame of 32 channels at 16 bits is 64 bytes, so this holds two whole frames.
  const QByteArray frames64(64 * 2, '\x10');
  // A 24-bit sample gets a zero byte below it: bytes 01 02 03 become 00 01 02 03, the same value
  // times 256, so loudness is kept at the wider size. Of three bytes of 16-bit mono only the first
  // whole frame of two is kept. The files with 33 and 65535 channels hold two complete frames, so
  // the channel count alone is the reason to refuse them.
  const Case cases[] = {
      {"8-bit mono", wav(1, 1, 8, "\x80\x81", Plain), Pcm{8000, 1, 1, false, "\x80\x81"}},
      {"16-bit stereo", wav(1, 2, 16, "\x01\x02\x03\x04", Plain), Pcm{8000, 2, 2, false, "\x01\x02\x03\x04"}},
      {"16-bit, a byte past the last frame", wav(1, 1, 16, "\x01\x02\x03", Plain), Pcm{8000, 1, 2, false, "\x01\x02"}},
      {"24-bit", wav(1, 1, 24, "\x01\x02\x03", Plain), Pcm{8000, 1, 4, false, QByteArray("\x00\x01\x02\x03", 4)}},
      {"32-bit float", wav(3, 1, 32, QByteArray(reinterpret_cast<const char*>(&halfFloat), 4), Plain),
       Pcm{8000, 1, 4, true, QByteArray(reinterpret_cast<const char*>(&halfFloat), 4)}},
      {"64-bit float", wav(3, 1, 64, QByteArray(reinterpret_cast<const char*>(&half), 8), Plain),
       Pcm{8000, 1, 4, true, QByteArray(reinterpret_cast<const char*>(&halfFloat), 4)}},
      {"extensible 16-bit", wav(1, 1, 16, "\x05\x06", Extensible), Pcm{8000, 1, 2, false, "\x05\x06"}},
      {"A-law", wav(6, 1, 8, "\x55\x55", Plain), std::nullopt},
      {"16-bit float", wav(3, 1, 16, "\x00\x38", Plain), std::nullopt},
      {"not RIFF", QByteArray("ID3\x03 some mp3 bytes"), std::nullopt},
      // The rates and channel counts an output takes, at their edges.
      {"1000 Hz, the lowest rate", wav(1, 1, 8, "\x80\x81", Plain, 1000), Pcm{1000, 1, 1, false, "\x80\x81"}},
      {"768 kHz, the highest rate", wav(1, 1, 8, "\x80\x81", Plain, 768000), Pcm{768000, 1, 1, false, "\x80\x81"}},
      {"32 channels", wav(1, 32, 16, frames64, Plain), Pcm{8000, 32, 2, false, frames64}},
      {"0 Hz", wav(1, 1, 8, "\x80\x81", Plain, 0), std::nullopt},
      {"1 Hz", wav(1, 1, 8, "\x80\x81", Plain, 1), std::nullopt},
      {"7 Hz", wav(1, 1, 8, "\x80\x81", Plain, 7), std::nullopt},
      {"999 Hz", wav(1, 1, 8, "\x80\x81", Plain, 999), std::nullopt},
      {"768001 Hz", wav(1, 1, 8, "\x80\x81", Plain, 768001), std::nullopt},
      {"0 channels", wav(1, 0, 8, "\x80\x81", Plain), std::nullopt},
      {"33 channels", wav(1, 33, 8, QByteArray(66, '\x80'), Plain), std::nullopt},
      {"65535 channels", wav(1, 65535, 8, QByteArray(65535 * 2, '\x80'), Plain), std::nullopt},
      {"data before fmt", wav(1, 1, 8, "\x80\x81", DataFirst), std::nullopt},
      {"16-byte fmt marked extensible", wav(1, 1, 16, "\x05\x06", ExtensibleInSixteenBytes), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Pcm> pcm = platform::DecodeWav(c.file);
    ASSERT_EQ(pcm.has_value(), c.pcm.has_value());
    // Both sides are empty here, as the ASSERT before has compared them, so there is nothing more
    // to look at for a refused file.
    if (!pcm) continue;
    EXPECT_EQ(pcm->rate, c.pcm->rate);
    EXPECT_EQ(pcm->channels, c.pcm->channels);
    EXPECT_EQ(pcm->bytesPerSample, c.pcm->bytesPerSample);
    EXPECT_EQ(pcm->isFloat, c.pcm->isFloat);
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(pcm->samples.toHex(), c.pcm->samples.toHex());
  }
}

// What a user may put at a sound's name: only a regular file of at most 64 MiB is opened,
// and a named pipe, a socket or a device is refused without waiting on it.
TEST(SoundFile, OnlyARegularFileOfAtMost64MiBIsOpened) {
  const QString folder = kgtest::TempHome() + "/sound-files";
  // A WAV file of exactly size bytes: 8-bit mono at 8 kHz.
  const auto wavOfSize = [&](const QString& name, qint64 size) {
    QByteArray out("RIFF\0\0\0\0WAVEfmt ", 16);
    auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
    out += "data";
    // The claimed length is what remains after this field. 40 bytes are written so far and the
    // field takes 4, so a file of 67108864 bytes claims 67108820. The next line then fills the
    // file up to exactly size.
    u32(quint32(size - out.size() - 4));
    out += QByteArray(size - out.size(), '\x80');
    return kgtest::WriteFile(folder + "/" + name, out);
  };
  constexpr qint64 kLimit = 64 * 1024 * 1024;
  // Both files are well-formed apart from their size, so the limit itself decides: 67108864 bytes
  // are accepted and 67108865 are not.
  EXPECT_NE(platform::Sound::Open(wavOfSize("limit.wav", kLimit)), nullptr) << "64 MiB is taken";
  EXPECT_EQ(platform::Sound::Open(wavOfSize("over.wav", kLimit + 1)), nullptr) << "a byte more is not";
  QFile::remove(folder + "/limit.wav");
  QFile::remove(folder + "/over.wav");
  for (const kgtest::NotAFile kind : {kgtest::NotAFile::Fifo, kgtest::NotAFile::LinkToDevZero, kgtest::NotAFile::Socket}) {
    SCOPED_TRACE(kgtest::Describe(kind));
    EXPECT_EQ(platform::Sound::Open(kgtest::MakeNotAFile(kind, folder + "/thing.wav")), nullptr);
  }
  // A named pipe with a writer that never writes: opening it would not wait, reading would.
  const QString pipe = kgtest::MakeNotAFile(kgtest::NotAFile::Fifo, folder + "/held.wav");
  QFile writer(pipe);
  // On Linux, opening a pipe for reading and writing does not wait for a partner, and it keeps a
  // writing end open. A reader would then get neither data nor an end of file, so writer has to
  // stay open until Sound::Open has answered.
  ASSERT_TRUE(writer.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
  EXPECT_EQ(platform::Sound::Open(pipe), nullptr);
}
