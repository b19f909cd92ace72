// What the application needs before and after it is created, shared by the
// program, its tests and its tools so that they all show the same window.
#pragma once

class QApplication;

namespace toriv {

// Before the application exists: on a Wayland desktop, where no program may
// place its own window, run through XWayland unless the user chose a Qt
// platform, so that the window opens where it was closed.
void prefer_x11_on_wayland();

// After the application exists: its names, a fixed style, and a stand-in for
// the design's face "ＭＳ ゴシック" where that face is not installed.
void prepare_application(QApplication &app);


} // namespace toriv
