// The frame of a dialog whose only button is Close.
#pragma once

#include <QDialog>
#include <QPushButton>

#include "res/Dialogs.h"
#include "ui/DialogBuilder.h"

namespace quarn {

// Builds the template as a modal frame; Close (id 2) ends the dialog as Esc
// and the close box do.
inline void BuildCloseOnlyDialog(QDialog* dlg, unsigned templateId)
{
    BuildModalDialog(*res::FindDialogTemplate(templateId), dlg);
    if (auto* close = qobject_cast<QPushButton*>(DialogItem(dlg, 2)))
        QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::reject);
}

}  // namespace quarn
