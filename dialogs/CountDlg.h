// The image count dialog: how many images of each depth the lists hold.
#pragma once

#include <cstddef>

#include <QDialog>

namespace quarn {

class CQuarnDoc;

class CImageCountDlg : public QDialog {
    Q_OBJECT

public:
    enum : int { IDC_COUNT4 = 1015, IDC_COUNT24 = 1018, IDC_TOTAL = 1019, IDC_TOTAL_LABEL = 1020, IDC_ICON = 1013 };

    explicit CImageCountDlg(QWidget* parent = nullptr);
    // Fills the five texts from the counts by depth; the dialog does not follow later appends.
    void SetCounts(const size_t counts[4]);
    QString Text(int index) const;
    // Where the separator runs: the y of its shadow line, and its ends (the right one excluded).
    int SeparatorY() const;
    int SeparatorLeft() const;
    int SeparatorRight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// cmd::CountImages: counts under the list's lock, also while a read runs.
void RunCountImagesCommand(CQuarnDoc& doc, QWidget* parent);

}  // namespace quarn
