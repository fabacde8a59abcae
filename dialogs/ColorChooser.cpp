#include "dialogs/ColorChooser.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>

#include "dialogs/ColorButton.h"
#include "document/Settings.h"
#include "res/Texts.h"
#include "ui/SysColors.h"

namespace quarn {
namespace {

// Holds the two buttons in the place of the old one, and lays them out by
// the split rule at whatever width the chooser's layout gives it.
class CSplitBox : public QWidget {
public:
    CSplitBox(QPushButton* added, QPushButton* old, QWidget* parent)
        : QWidget(parent), m_added(added), m_old(old)
    {
        setSizePolicy(old->sizePolicy());
    }

    // Called once the box holds the old button's place: a widget taken from
    // its parent leaves that parent's layout.
    void Adopt()
    {
        m_added->setParent(this);
        m_old->setParent(this);
        m_added->show();
        m_old->show();
    }

    QSize sizeHint() const override
    {
        const QSize a = m_added->sizeHint();
        const QSize b = m_old->sizeHint();
        // Wide enough that each text fits in its share.
        const int w = std::max((a.width() + 6) * 5 / 3, (b.width() - 2) * 5 / 2) + 5;
        return QSize(std::max(w, b.width()), std::max(a.height(), b.height()));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const CColorSplit s = SplitColorButtons(0, width());
        m_added->setGeometry(s.addedLeft, 0, s.addedWidth, height());
        m_old->setGeometry(s.oldLeft, 0, s.oldWidth, height());
    }

private:
    QPushButton* m_added;
    QPushButton* m_old;
};

QPushButton* FindAddCustomButton(QColorDialog* dialog)
{
    const QString text = QColorDialog::tr("&Add to Custom Colors");
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QLayout* LayoutHolding(QWidget* top, QWidget* w)
{
    for (QLayout* l : top->findChildren<QLayout*>())
        if (l->indexOf(w) >= 0)
            return l;
    return nullptr;
}

// The tab stop before `w` in its window's focus chain.
QWidget* PreviousTabStop(QWidget* w)
{
    for (QWidget* p = w->previousInFocusChain(); p && p != w; p = p->previousInFocusChain())
        if (p->focusPolicy() & Qt::TabFocus)
            return p;
    return nullptr;
}

}  // namespace

CColorSplit SplitColorButtons(int left, int right)
{
    const int q = (right - left) / 5;
    const int split = left + 3 * q - 2;
    CColorSplit s;
    s.addedLeft = left;
    s.addedWidth = std::max(0, split - 4 - left);
    s.oldLeft = std::clamp(split, left, std::max(left, right));
    s.oldWidth = std::max(0, right - s.oldLeft);
    return s;
}

CQuarnColorDialog::CQuarnColorDialog(const QColor& initial, QWidget* parent) : QColorDialog(parent)
{
    // The platform's own chooser has no room for the added button.
    setOption(QColorDialog::DontUseNativeDialog);
    setOption(QColorDialog::ShowAlphaChannel, false);
    setCurrentColor(initial);

    m_pSysButton = new QPushButton(QString::fromUtf8(res::kSysColorButton), this);
    m_pSysButton->setObjectName(QStringLiteral("1000"));
    m_pSysButton->setAutoDefault(false);
    m_pSysButton->setFont(font());
    connect(m_pSysButton, &QPushButton::clicked, this, &CQuarnColorDialog::OnSysColor);

    m_pAddButton = FindAddCustomButton(this);
    QLayout* layout = m_pAddButton ? LayoutHolding(this, m_pAddButton) : nullptr;
    if (!layout) {
        // A chooser laid out differently still offers the system colour.
        m_pAddButton = nullptr;
        if (auto* box = findChild<QDialogButtonBox*>())
            box->addButton(m_pSysButton, QDialogButtonBox::ActionRole);
        return;
    }
    QWidget* before = PreviousTabStop(m_pAddButton);
    auto* split = new CSplitBox(m_pSysButton, m_pAddButton, this);
    delete layout->replaceWidget(m_pAddButton, split);
    split->Adopt();
    if (before)
        setTabOrder(before, m_pSysButton);
    setTabOrder(m_pSysButton, m_pAddButton);
}

void CQuarnColorDialog::OnSysColor()
{
    m_bSysColor = true;
    accept();
}

bool ChooseColorSetting(QWidget* parent, uint32_t& value, std::span<uint32_t, 16> customColors)
{
    // A setting that follows the system colour opens on the colour it stands for now.
    CQuarnColorDialog dialog(ColorFromSetting(value), parent);
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ColorFromSetting(customColors[size_t(i)] & 0x00FFFFFF));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.m_bSysColor ? kSystemWindowColour : ColorToSetting(dialog.selectedColor());
    for (int i = 0; i < 16; ++i)
        customColors[size_t(i)] = ColorToSetting(QColorDialog::customColor(i));
    return true;
}

bool ChooseColorSetting(QWidget* parent, uint32_t& value, std::span<uint32_t, 16> customColors,
                        CColorButton* button, QLabel* text)
{
    if (!ChooseColorSetting(parent, value, customColors))
        return false;
    if (button)
        button->SetColor(value);
    if (text)
        text->setText(QString::fromUtf8(ColorText(value)));
    return true;
}

}  // namespace quarn
