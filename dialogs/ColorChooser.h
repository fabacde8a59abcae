// The colour chooser with its added "システムカラー使用(&Y)" button, and the
// choice of a colour setting that the dialogs with colour buttons carry out.
#pragma once

#include <cstdint>
#include <span>

#include <QColorDialog>

class QLabel;
class QPushButton;

namespace quarn {

class CColorButton;

// Where the added button and the chooser's own custom-colour button lie when
// they share the place of the latter, from `left` to `right` (exclusive):
// the added button takes three fifths less six pixels, a four-pixel gap
// follows, the old button keeps the rest. No width is ever negative.
struct CColorSplit {
    int addedLeft, addedWidth;
    int oldLeft, oldWidth;
};
CColorSplit SplitColorButtons(int left, int right);

class CQuarnColorDialog : public QColorDialog {
    Q_OBJECT

public:
    explicit CQuarnColorDialog(const QColor& initial, QWidget* parent = nullptr);

    // Set when the chooser was left by the added button: the owner then
    // stores the system colour and ignores the colour selected.
    bool m_bSysColor = false;

    QPushButton* SysColorButton() const { return m_pSysButton; }
    // The chooser's own "add to custom colours" button, or null when this Qt
    // has none to find (the added button then sits in the button box).
    QPushButton* AddCustomButton() const { return m_pAddButton; }

private:
    void OnSysColor();

    QPushButton* m_pSysButton = nullptr;
    QPushButton* m_pAddButton = nullptr;
};

// Lets the user choose a new value for a colour setting, starting from
// `value` (the system window colour for a setting that follows it) with the
// owner's custom colours. On OK: `value` becomes the system-colour value or
// the colour chosen, the custom colours are taken back, and true is returned.
// On cancel nothing changes.
bool ChooseColorSetting(QWidget* parent, uint32_t& value, std::span<uint32_t, 16> customColors);

// The same, and shows the new value on `button` and its text in `text` (either may be null).
bool ChooseColorSetting(QWidget* parent, uint32_t& value, std::span<uint32_t, 16> customColors,
                        CColorButton* button, QLabel* text);

}  // namespace quarn
