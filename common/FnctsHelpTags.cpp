/*
 * Hides, restores and replaces the tooltips of a window's controls, using a string list that the
 * caller passes in and must keep from the result. The first call fills the list before any tooltip
 * is emptied; later calls find each text by its control's key, not by position.
 */
#include "common/FnctsHelpTags.h"

#include "common/Fncts.h"
#include "platform/controls/DesktopControl.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/MessageDialog.h"

#include <QPointer>

namespace Fncts {

namespace {

// Element 2 of a set named "Btn" has the key "Btn2"; a negative index leaves the name alone.
QString keyOf(const platform::DesktopControl& c) {
  return c.Index() >= 0 ? c.Name() + QString::number(c.Index()) : c.Name();
}

// Index i of the stored tooltip whose key (at n + i) equals key, or -1.
qsizetype storedIndex(const QStringList& store, qsizetype n, const QString& key) {
  // With three controls the keys are entries 3 to 5, so a match at 4 answers 1.
  for (qsizetype j = n; j < store.size(); ++j) {
    if (store[j].compare(key, Qt::CaseInsensitive) == 0) return j - n;
  }
  return -1;
}

void developerMessage(const QString& details) {
  platform::MessageBox(QStringLiteral("Error ! Please contact the authors, AffMasqHelpTag :\n") + details);
}

}  // namespace

QStringList CmAffMasqHelpTag(platform::DesktopWindow* window, QStringList store, const QString& controlName,
                             const QString& newTip) {
  if (!window) return store;
  // A developer message runs a modal loop in which the window could go.
  const QPointer<platform::DesktopWindow> guard(window);
  const int count = window->ControlCount();

  if (store.isEmpty()) {
    QStringList keys;
    for (int i = 0; i < count; ++i) {
      platform::DesktopControl* c = window->ControlAt(i);
      if (!c) continue;
      keys << keyOf(*c);
      store << c->Tooltip();
      if (!AffHelpTag) c->setTooltip(QString());
    }
    // Appended last, one key per tooltip, so that half the size is always the number of captured
    // controls.
    store << keys;
  }

  const qsizetype n = store.size() / 2;
  for (int i = 0; i < count && guard; ++i) {
    platform::DesktopControl* c = window->ControlAt(i);
    if (!c) continue;
    const QString key = keyOf(*c);
    if (controlName.isEmpty()) {
      if (!AffHelpTag) {
        c->setTooltip(QString());
        continue;
      }
      const qsizetype at = storedIndex(store, n, key);
      if (at >= 0) c->setTooltip(store[at]);
    } else if (controlName.compare(key, Qt::CaseInsensitive) == 0) {
      const qsizetype at = storedIndex(store, n, key);
      if (at < 0) {
        developerMessage(controlName + QStringLiteral("\niNbre = -1"));
        continue;
      }
      // Stored even while help tags are hidden, so the new text appears when they are shown again.
      store[at] = newTip;
      if (AffHelpTag) {
        c->setTooltip(newTip);
      } else if (!c->Tooltip().isEmpty()) {
        developerMessage(controlName + QStringLiteral("' helptag should be empty '' :\n'") + c->Tooltip() +
                         QStringLiteral("'"));
      }
    }
  }
  return store;
}

}  // namespace Fncts
