// The browse options panel that the folder chooser carries.
#pragma once

#include <QWidget>

#include "document/Settings.h"

class QCheckBox;

namespace quarn {

class CBrowseOptionDlg : public QWidget {
    Q_OBJECT

public:
    // Built from template 133 with the check values set into its boxes.
    explicit CBrowseOptionDlg(const CFolderPanelValues& values, QWidget* parent = nullptr);

    // Reads the boxes back; the chooser calls it as it closes, OK or not.
    void UpdateData();
    const CFolderPanelValues& Values() const { return m_values; }

    QCheckBox* Box(int id) const;

private:
    void OnExtClicked();
    void EnableMovieBoxes();

    CFolderPanelValues m_values;
};

}  // namespace quarn
