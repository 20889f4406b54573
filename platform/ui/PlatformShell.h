// Hands a web address to the desktop: xdg-open runs with the address as its one argument, never
// through a shell. Only http, https, mailto and file addresses are passed on, and none holding a
// control character, so outside text cannot become an option, a command or a second argument.
// The opener runs detached: the call does not wait for it and leaves no child behind.
#pragma once

namespace Platform {

// Scheme (case-blind) one of http, https, mailto, file, followed by ":" and at least one more
// character; no byte below 0x20 and no 0x7F anywhere.
bool IsOpenableUrl(const char* url);

// Runs xdg-open (searched on PATH). True when the address was accepted and the opener started.
bool OpenUrl(const char* url);
// The same with another opener program (a path, or a name searched on PATH).
bool OpenUrlWith(const char* program, const char* url);

} // namespace Platform
