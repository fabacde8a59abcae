/*
 * Asks questions and shows warnings in modal boxes. Each kind first looks for its own hook; when
 * one is set it receives the text, and no window appears.
 */
#include "ui/MessageBox.h"

#include <QMessageBox>

#include "res/Strings.h"

namespace quarn {
namespace {

std::function<void(const std::string&)>& Hook()
{
    // A function-local static is built on first use, so a hook can be set safely even during
    // static initialisation.
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::function<bool(const std::string&)>& QuestionHook()
{
    static std::function<bool(const std::string&)> hook;
    return hook;
}

}  // namespace

void SetQuestionHook(std::function<bool(const std::string&)> hook) { QuestionHook() = std::move(hook); }

bool AskYesNoBox(QWidget* parent, const std::string& text)
{
    if (QuestionHook())
        return QuestionHook()(text);
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(LoadStringText(str::AppTitle)), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the window counts as the escape button, so that answers No as well.
    box.setEscapeButton(QMessageBox::No);
    // Blocks in a nested event loop until the user answers, so other events still run meanwhile.
    return box.exec() == QMessageBox::Yes;
}

void SetMessageBoxHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

void ShowMessageBox(QWidget* parent, const std::string& text)
{
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(LoadStringText(str::AppTitle)), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace quarn
