#pragma once
// What the storage code reads and sets of the shared state: the account table and the
// sort settings held by the main window, and the windows whose controls and places the
// preferences keep. The table is appended to only through the helpers below, which work
// with whatever element types its arrays have.

#include "mainwindow/WinMain.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"

#include <algorithm>

namespace Storage {

inline WinMain& Accounts() { return WinMain::instance(); }
// The windows whose controls the preferences read and set.
inline WinMain& MainWindow() { return WinMain::instance(); }
inline WinDetails& DetailsWindow() { return WinDetails::instance(); }
inline WinSocket& SocketWindow() { return WinSocket::instance(); }
// Moves the main window's splitter within the window's height.
inline void SeparFenetres(int newTop) { WinMain::instance().SeparFenetres(newTop); }

template <class A>
qsizetype Count(const A& a) {
  return qsizetype(a.size());
}

template <class A, class V>
void Append(A& a, const V& v) {
  a.push_back(static_cast<typename A::value_type>(v));
}

}  // namespace Storage
