#pragma once
// The program's start-up, from the process entry to the running event loop.

namespace Startup {

// The process entry: sets up Qt, runs the module initialisers, hands a second launch to
// the running program, then runs _Main. Returns the process exit code.
int main(int argc, char** argv);

// Module initialisers, in the order the program lists them.
void InitModules();

int _Main();
void _EarlyStartup();
void _InitFileTypes();
void _NewAppInstance();
void _LateStartup();
void _MakeDefaultView();
// Registers one menu handler per menu item name.
void _ApplicationAddMenuHandlers();

// Ends the run: destroys the windows and the application object. False when the audio
// player did not let its outputs go (a sound server that stopped answering holds it): the
// process must then end without the cleanup at exit.
bool Shutdown();

}  // namespace Startup
