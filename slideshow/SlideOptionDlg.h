// The slide show settings dialog: which inputs advance, the interval, and the
// background, transparency and zoom of the show.
#pragma once

#include <QDialog>

#include "document/SlideValues.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QSlider;
class QLineEdit;

namespace quarn {

class CColorButton;
class CUpDown;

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
    QLineEdit* SecondsBox() const { return m_pSeconds; }
    CUpDown* SecondsSpin() const { return m_pSpin; }
    QSlider* Slider() const { return m_pSlider; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the controls back into the values; false, after the range prompt
    // with the focus back in the seconds, when they are not an integer from 1 to 60.
    bool UpdateData();
    // The timed-advance rule: a full read-back, then the seconds follow the
    // check box whatever the read-back found.
    void OnUseTime();
    void EnableSeconds();
    void OnColorButton();
    void OnSlider(int position);

    CSlideValues m_values;
    CColorButton* m_pColorButton = nullptr;
    QLabel* m_pColorText = nullptr;
    QLabel* m_pRatioText = nullptr;
    QLineEdit* m_pSeconds = nullptr;
    CUpDown* m_pSpin = nullptr;
    bool m_bOpened = false;
    QSlider* m_pSlider = nullptr;
    QButtonGroup* m_pKindColor = nullptr;
    QButtonGroup* m_pKindMask = nullptr;
    QButtonGroup* m_pKindRatio = nullptr;
};

// Label of a step of the zoom table: "25%" to "400%"; "" outside 0 to 6.
QString ZoomStepLabel(int index);

}  // namespace quarn
