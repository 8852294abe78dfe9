#pragma once
// Showing a file on the user's desktop: a program started detached, with no shell, as a browser
// or the desktop's opener would be from a launcher.

#include <string>
#include <tl/expected.hpp>

namespace zembrova::console {

// Whether there is a desktop to show a file on: DISPLAY or WAYLAND_DISPLAY is set.
bool desktop_present();

// Starts $BROWSER (the program it names, given the path as its one argument), else xdg-open,
// with `path`: in a session of its own (it may outlive the console and its terminal), its
// standard streams on /dev/null, without the console's other descriptors, its own variables
// (ZEMBROVA_*) or its blocked and ignored signals, not waited for. Returns the program's name, or says that it
// could not be started and why ("cannot start firefox (No such file or directory)").
tl::expected<std::string, std::string> open_on_desktop(const std::string& path);

}  // namespace zembrova::console
