#pragma once
// Putting values into interface texts: a text with insertion markers "¿%" is cut into
// parts, and the caller joins part 1, value 1, part 2, and so on.

#include <QString>

namespace Fncts {

// The part-th piece (from 1) of text cut at each "¿%". A part that does not exist gives ""
// after a developer message (a translation that lost a marker).
QString FracTexte(const QString& text, int part);

}  // namespace Fncts
