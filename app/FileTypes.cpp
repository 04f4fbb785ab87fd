#include "app/FileTypes.h"

namespace FileTypes {

void InitProperties() { pAllFileTypes.clear(); }

void _Initialize() {}

}  // namespace FileTypes
