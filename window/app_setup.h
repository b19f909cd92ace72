// What the application needs before and after it is created, shared by the
// program, its tests and its tools so that they all show the same window.
#pragma once

#include <cstdint>

class QApplication;
class QPalette;
class QWidget;

namespace toriv {

// Before the application exists: on a Wayland desktop, where no program may
// place its own window, run through XWayland unless the user chose a Qt
// platform, so that the window opens where it was closed; Qt falls back to
// Wayland when XWayland does not answer.
void prefer_x11_on_wayland();

// Before the application exists: where no display can be opened, Qt would
// abort with a core dump and a page of advice. Instead the program then ends
// what Qt said (the reason) with one line on stderr that names what is
// missing (no DISPLAY or WAYLAND_DISPLAY, no server that let it in at them,
// or Qt's Wayland plugin) and exits with status 1. Every other message of
// Qt's goes out as it comes, so that one a fatal warning turns into an
// abort is seen too.
void summarise_display_failure();

// After the application exists: its names, Qt's own texts in Japanese, a
// fixed style and its light palette, and a stand-in for the design's face "ＭＳ ゴシック" where that
// face is not installed. Ends what summarise_display_failure() began.
void prepare_application(QApplication &app);

// The colours of Fusion on a light desktop, whatever scheme the desktop
// uses: every background of the window is fixed and light, so the texts,
// boxes and bevels that take the platform's colours must be the light ones.
QPalette light_palette();

// Whether the platform reports where a window stands on the screen and lets
// a program place it. Only X11 does: a Wayland compositor tells a client
// neither, and the platforms without a desktop (minimal, offscreen, eglfs,
// vnc) would give a place of their own making.
enum class WindowPlaces : std::uint8_t { unknown, known };
WindowPlaces platform_window_places();

// SIGTERM, SIGHUP and SIGINT, what a session sends its programs at logout,
// close the window as its close button does, once the event loop runs
// (on_termination_signals(), termination_signals.h).
void close_on_termination_signals(QWidget &window);

} // namespace toriv
