#pragma once
// Keys as the X server gives them to the widget with the keyboard, sent through the
// application as a window system's are (the shortcuts have them first): presses, a key
// held down, which repeats as a release and a press of one instant that Qt may or may not
// mark as a repeat, and modifiers pressed or let go during a hold. A modifier's own event
// carries the modifiers from before it; every later key carries the new ones, and the
// program's key state reads them. The clock is the X server's, in milliseconds.

#include "platform/core/Testing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace kgtest {

class HeldKeys {
public:
  HeldKeys() = default;
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
  ~HeldKeys() { platform::testing::SetModifiers(std::nullopt); }

  // A key of its own: its text, the physical key's scan code (0: none given) and its X
  // keysym (0: none given), by which a key Qt names none for is told.
  struct Key {
    int key;
    QString text;
    quint32 scanCode = 0;
    quint32 keysym = 0;
  };

  void press(QWidget* to, const Key& k) { send(to, QEvent::KeyPress, k, now_ += 200, false); }
  void release(QWidget* to, const Key& k) { send(to, QEvent::KeyRelease, k, now_ += 30, false); }
  // n repeats of a key held down.
  void repeats(QWidget* to, const Key& k, bool marked, int n) {
    for (int i = 0; i < n; ++i) {
      now_ += 40;
      send(to, QEvent::KeyRelease, k, now_, marked);
      send(to, QEvent::KeyPress, k, now_, marked);
    }
  }
  // A key that only changes what other keys mean; a modifier Qt has a flag for holds it
  // from then on.
  void pressModifier(QWidget* to, const Key& k) {
    send(to, QEvent::KeyPress, k, now_ += 15, false);
    modifiers_ |= ModifierOf(Qt::Key(k.key));
    platform::testing::SetModifiers(modifiers_);
  }
  void releaseModifier(QWidget* to, const Key& k) {
    send(to, QEvent::KeyRelease, k, now_ += 15, false);
    modifiers_ &= ~ModifierOf(Qt::Key(k.key));
    platform::testing::SetModifiers(modifiers_);
  }
  void pressModifier(QWidget* to, Qt::Key key) { pressModifier(to, Key{key, QString()}); }
  void releaseModifier(QWidget* to, Qt::Key key) { releaseModifier(to, Key{key, QString()}); }
  Qt::KeyboardModifiers modifiers() const { return modifiers_; }

  static Qt::KeyboardModifier ModifierOf(Qt::Key key) {
    switch (key) {
      case Qt::Key_Shift: return Qt::ShiftModifier;
      case Qt::Key_Control: return Qt::ControlModifier;
      case Qt::Key_Alt: return Qt::AltModifier;
      case Qt::Key_Meta: return Qt::MetaModifier;
      default: return Qt::NoModifier;
    }
  }

private:
  void send(QWidget* to, QEvent::Type type, const Key& k, ulong time, bool marked) {
    QKeyEvent e(type, k.key, modifiers_, k.scanCode, k.keysym, 0, k.text, marked);
    e.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&e);
    if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(to, time, k.key, modifiers_, k.text, marked)) return;
    qApp->notify(to, &e);
  }

  Qt::KeyboardModifiers modifiers_;
  ulong now_ = 100000;
};

}  // namespace kgtest
