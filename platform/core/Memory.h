#pragma once
// Memory freed by letting large data go, handed back to the system.

namespace platform {

// The allocator keeps what was freed for later use: after large data went, it is handed
// back to the system once, at the next pass of the event loop (the asks of one act make
// one, and none weighs on the act itself).
void ReturnFreedMemory();

// Times it was handed back, for tests.
int MemoryReturns();

}  // namespace platform
