#pragma once
// What the converter needs of the system it runs on: its arguments as text,
// its streams, and the requests to stop (signals, or Windows' console events).

#include <string>
#include <vector>

#ifdef _WIN32
// The wide command line as UTF-8: every name in any script arrives whole.
std::vector<std::string> Utf8_Arguments(int count, wchar_t* arguments[]);
#endif

// Sets the streams up: a closed standard stream is held so that no file takes
// its number; on Windows the console shows UTF-8, as the program prints it.
void Prepare_Streams();

// Ctrl-C, a kill, a closed terminal or console: stop(signal) is called, and
// the run ends early with 128 + signal.
void Stop_On_Signals(void (*stop)(int signal));

// Tells a console that is closing, waiting for the program, that it may end it.
void Finished_Stopping();

#ifdef _WIN32
// Whether the program has a console window to itself (a double-click, or
// pictures dropped onto it), which closes the moment it ends.
bool Alone_In_Its_Own_Console();
// Waits until a key is pressed in that console.
void Wait_For_A_Key();
#endif
