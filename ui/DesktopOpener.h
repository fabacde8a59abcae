// Opening a file with the desktop's default application.
#pragma once

#include <functional>
#include <string>

namespace quarn {

// Hands path to the desktop's opener and returns at once; false when path
// names no file or no opener can be started. The opener answers later, so
// failed runs afterwards, in the GUI thread, when it reports that it could
// not open the file (no application for it, or the application failed).
bool OpenWithDesktopApp(const std::string& path, std::function<void()> failed);

// Tests put a program of their own in place of the desktop's opener; an empty
// name restores it.
void SetDesktopOpenerProgram(const std::string& program);

}  // namespace quarn
