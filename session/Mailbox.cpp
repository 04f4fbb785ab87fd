// The mailbox through which a worker has the main thread change the interface, and the
// steps by which the main thread lets a waiting worker go on.
//
// A worker's request waits its turn in a small queue, so a request posted while another
// is pending is never lost; TimerThr carries them out one by one on the main thread.

#include "history/WinLog.h"
#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"

#include <deque>

using namespace platform;

namespace {

struct Request {
  int number = 0;
  QString text;
  QString textB;
  Thread* poster = nullptr;
  bool* done = nullptr;
};

std::deque<Request>& Queue() {
  static std::deque<Request> queue;
  return queue;
}

}  // namespace

Thread* WinMain::Worker() const { return SupprOn ? ThreadSuppMess() : ThreadRelMess(); }

void WinMain::ResumeWorker(Thread* worker, bool forceClear) {
  App& app = App::instance();
  if (forceClear) app.DrapAttThread = false;
  // A worker waiting for the server sleeps with an early wake; any other sleep runs out.
  const auto state = worker->ThreadState();
  if (state == Thread::ThreadStates::Paused || state == Thread::ThreadStates::Sleeping) {
    if (state == Thread::ThreadStates::Paused) app.DrapAttThread = false;
    worker->Resume();
  }
}

bool WinMain::AttendreServeur() {
  App& app = App::instance();
  // While a handler of the server's last event is still at work (it waits in a nested
  // loop, as the login's pauses do), the program is busy with that reply: no silence runs.
  const auto silence = [&app] {
    if (const WinSocket* s = WinSocket::existing(); s && s->HandlerOnStack()) app.DerServeurTicks = Ticks();
    return Ticks() - app.DerServeurTicks;
  };
  const std::int64_t silentTicks = silence();
  if (silentTicks > 300) return true;
  // Woken at once by the server's next event; at the latest when the silence would
  // reach the limit (looked at again every 200 ms, so a clock set forward is seen).
  const int ms = int(std::min<std::int64_t>(200, (301 - silentTicks) * 1000 / 60 + 1));
  if (Thread* self = Thread::Current()) self->Sleep(ms, true);
  return silence() > 300;
}

void WinMain::PostThr(int number, const QString& text, const QString& textB) {
  Thread* self = Thread::Current();
  ThrNo = std::int16_t(number);
  ThrText = text;
  if (number == 2) ThrTextB = textB;
  if (!self) {
    // The main thread acts at once, before any request a worker left waiting.
    Queue().push_front({number, text, textB, nullptr, nullptr});
    TimerThr_Action(TimerThr());
    return;
  }
  bool done = false;
  Queue().push_back({number, text, textB, self, &done});
  TimerThr()->setRunMode(Timer::RunModes::Single);
  // Any other resume is only a hint: the request is carried out before the worker goes on.
  while (!done) self->Pause();
}

void WinMain::TimerThr_Action(Timer*) {
  App& app = App::instance();
  Request r;
  if (Queue().empty()) {
    // Posted straight into the fields (the end of start-up, or a poster that paused the
    // run's worker itself): that worker goes on once it is done.
    r = {ThrNo, ThrText, ThrTextB, Worker(), nullptr};
  } else {
    r = Queue().front();
    Queue().pop_front();
    if (!Queue().empty()) TimerThr()->setRunMode(Timer::RunModes::Single);
  }

  switch (r.number) {
    case 0:
      MessageBox(r.text);
      break;
    case 2:
      Infos()->setText(r.text + QString::number(ListBoxMessages()->RowCount()) + r.textB);
      break;
    case 3:
      Infos()->setText(r.text);
      break;
    case 7:
      WinDetails::instance().EditFieldCpte()->setText(r.text);
      break;
    case 8:
      WinDetails::instance().AffIDs(r.text.section(QLatin1Char('\t'), 0, 0), r.text.section(QLatin1Char('\t'), 1, 1));
      break;
    case 11:
      WinDetails::instance().StaticTextNbSpam()->setText(r.text);
      break;
    case 12: {
      WinDetails& d = WinDetails::instance();
      d.AffMasqHelpTag(d.StaticTextNbSpam()->Name(), r.text);
      break;
    }
    case 13:
      if (r.text.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0) {
        if (SegButtConnect()->SegmentAt(0)->Selected()) WinSocket::instance().Show();
      } else {
        // Never under one of the old window's handlers (one waiting in a nested event
        // loop): the request waits until it has returned.
        if (WinSocket* open = WinSocket::existing(); open && open->HandlerOnStack()) {
          Queue().push_front(r);
          QObject::connect(
              open, &WinSocket::HandlersReturned, this, [this] { TimerThr()->setRunMode(Timer::RunModes::Single); },
              Qt::SingleShotConnection);
          return;
        }
        // A new window, with a new socket, for the next account's session, where the
        // last one stood.
        WinSocket& old = WinSocket::instance();
        const int left = old.Left();
        const int top = old.Top();
        app.ResetSocket = true;
        old.Close();
        WinSocket& fresh = WinSocket::instance();
        fresh.setLeft(left);
        fresh.setTop(top);
        fresh.RePosFenetr(false, false);
        app.ResetSocket = false;
      }
      break;
    case 14:
      if (SegButtAffLog()->SegmentAt(0)->Selected())
        if (auto* log = WinLog::existing(); log && !log->TampClose) log->AjouterHist(r.text);
      break;
    case 16: {
      const int row = int(std::int16_t(r.text.trimmed().toInt()));
      for (int i = 0; i <= 10; ++i) ThrListBoxM[i] = ListBoxMessages()->CellTextAt(row, i);
      break;
    }
    case 17:
      if (SegButtCpteMess()->SegmentAt(0)->Selected()) {
        const int k = int(std::int16_t(r.text.trimmed().toInt()));
        app.RefreshCpteMess(k, NbMessage.value(k), true);
      }
      break;
    case 18:
      FinWMopen();
      break;
    case 15:
      MessageBox(QStringLiteral("Error ! Please contact the authors, TimerThr\nThrNo 15\n'%1'\nThis case is no "
                                "longuer used !")
                     .arg(r.text));
      MessageBox(QStringLiteral("Error ! Please contact the authors, TimerThr\nThrNo = 15 and I didn't manage it !"));
      break;
    default:
      MessageBox(QStringLiteral("Error ! Please contact the authors, TimerThr\nThrNo %1\n'%2'\nWhich Case ?")
                     .arg(r.number)
                     .arg(r.text));
  }

  app.DrapAttThread = false;
  if (r.done) *r.done = true;
  if (r.poster && r.poster->ThreadState() == Thread::ThreadStates::Paused) r.poster->Resume();
}

void WinMain::ThreadRelMess_Run(Thread* sender) {
  sender->Sleep(10);
  RelMessTsCptes();
}
