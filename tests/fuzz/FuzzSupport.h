#pragma once
// What every fuzz target needs once: Qt offscreen, a private HOME, the platform's test
// seams (dialogs answered, no sounds, no keychain).

namespace kgfuzz {

// Sets up the process once; safe to call from every input.
void Init();

}  // namespace kgfuzz
