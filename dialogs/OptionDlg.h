// The options dialog: thumbnail size, read buffer size, additive reading.
#pragma once

#include <cstdint>

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace quarn {

class CQuarnDoc;
class CUpDown;

class COptionDlg : public QDialog {
    Q_OBJECT

public:
    enum : int {
        IDC_ICON_BUFFER = 1011,
        IDC_ICON_SIZE = 1016,
        IDC_ICON_ADD = 1014,
        IDC_BUFFER = 1009,
        IDC_SPIN = 1010,
        IDC_ADD = 1015,
        IDC_SIZE_NORMAL = 1029,
        IDC_SIZE_LARGE = 1030,
        IDC_SIZE_LARGEST = 1031,
        IDC_WARNING = 1032,
    };
    static constexpr int kMinBufferMB = 1;
    static constexpr int kMaxBufferMB = 5;

    explicit COptionDlg(QWidget* parent = nullptr);

    // Set before the dialog runs, read after OK.
    int m_nAdd = 0;
    int64_t m_nBufferMB = 0;  // wide enough to show any stored value as it is
    int m_nPicSize = -1;

    // Reads the controls back; false, with the prompt shown and the focus on
    // the edit, when the buffer size is no whole number from 1 to 5.
    bool UpdateData();

    QLineEdit* BufferEdit() const;
    CUpDown* Spin() const;
    QCheckBox* AddBox() const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    bool m_bInitDone = false;
};

// cmd::Options: runs the dialog on the document's values and hands them back on OK.
void RunOptionsCommand(CQuarnDoc& doc, QWidget* parent);

}  // namespace quarn
