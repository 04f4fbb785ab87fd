#pragma once
// A PulseAudio sound server of the test's own, for the real audio road: one null sink
// (what plays goes nowhere), its socket in its own temporary folder, no system or user
// configuration, no D-Bus. A program given Address() in PULSE_SERVER plays through it;
// the server tells which playback streams are open now, and what the sink played. It can
// be made to stop answering, as a hung sound server does. Stopped by the destructor.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

namespace kgtest {

class PulseAudioServer {
public:
  PulseAudioServer();
  ~PulseAudioServer();
  PulseAudioServer(const PulseAudioServer&) = delete;
  PulseAudioServer& operator=(const PulseAudioServer&) = delete;

  // pulseaudio and pactl are installed.
  static bool Available();

  // Starts the server and waits until it answers; false with error() when it did not.
  bool start();
  const QString& error() const { return error_; }
  // What PULSE_SERVER takes to reach it.
  QString Address() const;

  // The playback streams open now, each as pactl lists it (index, sink, client, driver,
  // then the sample format, e.g. "u8 1ch 8000Hz"); nothing when the server did not answer.
  QStringList Streams() const;

  // Records what the null sink plays from now on, as mono samples at 8 kHz: 8-bit
  // unsigned (silence is 0x80), or 16-bit signed little-endian when wide (silence is 0).
  // Recorded() answers what has come so far.
  bool StartRecording(bool wide = false);
  QByteArray Recorded() const;

  // The sink's clock. Each look notes how much has been recorded, so that a sample's
  // position tells when the sink played it, as NowUs counts: the sink plays at its rate,
  // and what it played reaches the recording a moment later. Look often while what is
  // timed plays.
  static std::int64_t NowUs();
  void LookAtRecording();
  // When the sink played the recorded sample at index (0 before any look).
  std::int64_t PlayedAtUs(qint64 index) const;
  // How far the recording has come, as the sink's clock counts it.
  std::int64_t RecordedUntilUs();

  // Runs of sound in the wide recording: samples of at least threshold in size, with gaps
  // of less than 10 ms inside.
  struct Burst {
    qint64 first = 0;  // sample indices
    qint64 last = 0;
    int lengthMs() const { return int((last - first + 1) * 1000 / 8000); }
  };
  std::vector<Burst> Bursts(int threshold) const;

  // The server stops answering (SIGSTOP), keeping its connections, until Resume.
  bool Freeze();
  bool Resume();

private:
  // pactl with these arguments against this server; its output, or nothing on failure.
  QString Pactl(const QStringList& arguments, bool* ok = nullptr) const;

  QTemporaryDir dir_;
  std::unique_ptr<QProcess> server_;
  std::unique_ptr<QProcess> recorder_;
  QString error_;
  bool wide_ = false;
  bool frozen_ = false;
  // The least of (when looked, less what had been recorded by then): the instant the
  // recording's first sample was played, give or take the recorder's delay.
  std::int64_t recordingStartUs_ = 0;
  bool looked_ = false;
};

}  // namespace kgtest
