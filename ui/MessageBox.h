// Message boxes with the program's name as title and a string-table text.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quarn {

void ShowMessageBox(QWidget* parent, const std::string& text);

// A question with Yes (the default) and No; true for Yes. Esc answers No.
bool AskYesNoBox(QWidget* parent, const std::string& text);

// Tests answer the questions instead of a modal box; an empty function restores the box.
void SetQuestionHook(std::function<bool(const std::string&)> hook);

// Tests catch the messages instead of a modal box; an empty function restores the box.
void SetMessageBoxHook(std::function<void(const std::string&)> hook);

}  // namespace quarn
