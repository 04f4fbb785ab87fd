#pragma once
// The splitter move and the count window are not built yet: until they are, the
// preferences keep their values here.

#include <QString>

void HeldSeparFenetres(int newTop);
