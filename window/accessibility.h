// The window as assistive technology meets it, in Japanese like every text
// of the program: the window by its title, the grid as a group named for the
// shown month ("2009年5月"), each day cell by its spoken name, and the
// status line with its double-click as the action "click".
#pragma once

namespace toriv {

// Makes the classes above known to Qt's accessibility; once is enough, more
// do no harm.
void install_accessibility();

} // namespace toriv
