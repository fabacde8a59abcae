// Message boxes with the program's name as title and a string-table text.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quarn {

void ShowMessageBox(QWidget* parent, const std::string& text);

// Tests catch the messages instead of a modal box; an empty function restores the box.
void SetMessageBoxHook(std::function<void(const std::string&)> hook);

}  // namespace quarn
