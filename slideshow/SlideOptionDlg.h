// The slide show settings dialog: which inputs advance, the interval, and the
// background, transparency and zoom of the show.
#pragma once

#include <QDialog>

#include "document/SlideValues.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QSlider;
class QSpinBox;

namespace quarn {

class CColorButton;

class CSlideOptionDlg : public QDialog {
    Q_OBJECT

public:
    explicit CSlideOptionDlg(const CSlideValues& values, QWidget* parent = nullptr);

    // The values as the user left them; the owner takes them only after OK.
    const CSlideValues& Values() const { return m_values; }

    // OK: ends the dialog only when the seconds are an integer from 1 to 60;
    // otherwise says so and puts the focus back in the seconds box.
    void accept() override;

    QWidget* Item(int id) const;
    CColorButton* ColorButton() const { return m_pColorButton; }
    QSpinBox* SecondsBox() const { return m_pSeconds; }
    QSlider* Slider() const { return m_pSlider; }

private:
    // Reads the controls back into the values; false when the seconds are not acceptable.
    bool UpdateData();
    void EnableSeconds();
    void OnColorButton();
    void OnSlider(int position);

    CSlideValues m_values;
    CColorButton* m_pColorButton = nullptr;
    QLabel* m_pColorText = nullptr;
    QLabel* m_pRatioText = nullptr;
    QSpinBox* m_pSeconds = nullptr;
    QSlider* m_pSlider = nullptr;
    QButtonGroup* m_pKindColor = nullptr;
    QButtonGroup* m_pKindMask = nullptr;
    QButtonGroup* m_pKindRatio = nullptr;
};

// Label of a step of the zoom table: "25%" to "400%"; "" outside 0 to 6.
QString ZoomStepLabel(int index);

}  // namespace quarn
