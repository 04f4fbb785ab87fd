#pragma once
// The audio player: the program's one thread of its own beside the main one. Qt's audio
// outputs can hold the thread that makes or starts one for as long as a sound server does
// not answer (for ever once the server has given the stream up), so every output is made,
// started, fed, watched and stopped on this thread. The main thread hands it a sound's
// decoded data and talks to it only by queued events: it never waits on it but for a
// bounded time, and a held player costs only the sounds. Used by Sound only.

#include "platform/system/Sound.h"

#include <QtGlobal>
#include <cstdint>

namespace platform::audio {

// A play that has not started within this time is skipped; meanwhile the player takes no
// further play (each is skipped at once) until it answers again.
constexpr int kStartBoundMs = 3000;

// What the player tells of a play, on the main thread.
struct PlayEvent {
  enum Kind { Started, NotStarted, Progress, Ended };
  Kind kind = Ended;
  quint64 play = 0;
  std::int64_t playedUs = 0;  // what its output has played so far
  bool ranDry = false;        // its output asked for data while it was held back
  bool heard = false;         // Ended because its output had played all its data and the margin behind it
};
using EventHandler = void (*)(const PlayEvent&);
void SetEventHandler(EventHandler handler);

// Starts a play of the sound's data at a volume of 0 to 100; its data is held back from
// its output from byte holdAt on (a test's hook; -1 for none). False when the player
// refuses it at once: it is held on the sound server, or it cannot run.
bool Start(quint64 play, const Sound::Pcm& pcm, int volume, qint64 holdAt);
// Ends a play (nothing is told of it any more).
void Stop(quint64 play);
// Ends a play that did not start in time: the player is held until it answers.
void GiveUp(quint64 play);
void SetVolume(quint64 play, int volume);
void ReleaseHold(quint64 play);

// Stops every play, releases every output and ends the thread, waiting for that up to
// maxMs. False when the thread did not end: it is held inside the audio library, where
// neither it nor what it made can be freed, and the process must end without the cleanup
// at exit (the library's own would wait on it, or free what it is using).
bool Release(int maxMs);

}  // namespace platform::audio
