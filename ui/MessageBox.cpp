#include "ui/MessageBox.h"

#include <QMessageBox>

#include "res/Strings.h"

namespace quarn {
namespace {

std::function<void(const std::string&)>& Hook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

}  // namespace

void SetMessageBoxHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

void ShowMessageBox(QWidget* parent, const std::string& text)
{
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(LoadStringText(57344)), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace quarn
