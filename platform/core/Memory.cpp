/*
 * Folds repeated requests to trim the C heap into one pending zero-delay timer tied to the
 * application object, or trims at once when there is none.
 */
#include "platform/core/Memory.h"

#include <QCoreApplication>
#include <QTimer>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {
bool gAsked = false;
int gReturns = 0;

void Give() {
  gAsked = false;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  ++gReturns;
}
}  // namespace

void ReturnFreedMemory() {
  if (gAsked) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return Give();
  gAsked = true;
  QTimer::singleShot(0, app, Give);
}

int MemoryReturns() { return gReturns; }

}  // namespace platform
