#pragma once
// A PulseAudio sound server of the test's own, for the real audio road: one null sink
// (what plays goes nowhere), its socket in its own temporary folder, no system or user
// configuration, no D-Bus. A program given Address() in PULSE_SERVER plays through it;
// the server tells which playback streams are open now. Stopped by the destructor.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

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

  // Records what the null sink plays from now on, as 8-bit mono samples at 8 kHz (silence
  // is 0x80); Recorded() answers what has come so far.
  bool StartRecording();
  QByteArray Recorded() const;

private:
  // pactl with these arguments against this server; its output, or nothing on failure.
  QString Pactl(const QStringList& arguments, bool* ok = nullptr) const;

  QTemporaryDir dir_;
  std::unique_ptr<QProcess> server_;
  std::unique_ptr<QProcess> recorder_;
  QString error_;
};

}  // namespace kgtest
