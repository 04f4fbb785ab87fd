#pragma once
// The account table is held by the main window; the storage code reaches it here and
// appends to it only through these helpers, which work with whatever element types the
// table's arrays have.

#include "storage/Pending_i9.h"

#include <algorithm>

namespace Storage {

inline auto& Accounts() { return PendingAccounts_i9(); }
// The windows whose controls the preferences read and set.
inline auto& MainWindow() { return PendingMainWindow_i9Instance(); }
inline auto& DetailsWindow() { return PendingWinDetails_i9(); }
inline auto& SocketWindow() { return PendingWinSocket_i9(); }

template <class A>
qsizetype Count(const A& a) {
  return qsizetype(a.size());
}

template <class A, class V>
void Append(A& a, const V& v) {
  a.push_back(static_cast<typename A::value_type>(v));
}

}  // namespace Storage
