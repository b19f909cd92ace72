// SIGTERM, SIGHUP and SIGINT, what a session sends its programs at logout,
// end a program cleanly: the handler only wakes the event loop (a byte down
// a socket pair the loop watches), and what the program does on them runs
// there, as any other event. Qt Core only, for the window and for the
// reminders' companion, which has no widgets.
//
// The window leaves a signal it was started with ignored (nohup, a
// background job of a script) ignored; the companion, a resident program
// that a script may start in the background, ends on all three whatever it
// inherited.
//
// Example: on_termination_signals(app, [] { QCoreApplication::quit(); })
// makes the companion leave the bus and end; the window closes as its close
// button does, saving its place.
#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace toriv {

enum class InheritedIgnore : std::uint8_t { kept, overridden };

// Runs `act` in the event loop at each of those signals, for as long as
// `context` lives.
void on_termination_signals(QObject &context, std::function<void()> act,
                            InheritedIgnore ignored = InheritedIgnore::kept);

} // namespace toriv
