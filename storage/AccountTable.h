#pragma once
// The account table is held by the main window; the storage code reaches it here and
// changes it only through these helpers, which work with whatever element types the
// table's arrays have.

#include "storage/Pending_i9.h"

#include <algorithm>

namespace Storage {

inline auto& Accounts() { return PendingAccounts_i9(); }

template <class A>
qsizetype Count(const A& a) {
  return qsizetype(a.size());
}

template <class A, class V>
void Append(A& a, const V& v) {
  a.push_back(static_cast<typename A::value_type>(v));
}

}  // namespace Storage
