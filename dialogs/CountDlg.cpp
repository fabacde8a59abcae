/*
 * Shows the number of images of each depth and their total, with an etched line above the total.
 * The figures are a snapshot: the command counts once, hands the array to the dialog and then runs
 * it. The line is not a widget but is painted from the positions of the labels around it.
 */
#include "dialogs/CountDlg.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "dialogs/CloseOnlyDialog.h"
#include "document/QuarnDoc.h"
#include "res/DialogArt.h"
#include "res/Dialogs.h"
#include "res/Strings.h"
#include "res/Texts.h"
#include "ui/DialogBuilder.h"
#include "ui/PixelArt.h"
#include "ui/SysColors.h"

namespace quarn {
namespace {

// A missing item gives an empty rectangle instead of a null access.
QRect ItemRect(QWidget* host, int id)
{
    QWidget* w = DialogItem(host, id);
    return w ? w->geometry() : QRect();
}

}  // namespace

CImageCountDlg::CImageCountDlg(QWidget* parent) : QDialog(parent)
{
    BuildCloseOnlyDialog(this, res::IDD_IMAGE_COUNT);
    SetDialogIcon(this, IDC_ICON, PixelArtImage(res::ImageCountArt(), 2));
    const size_t none[4] = {0, 0, 0, 0};
    SetCounts(none);
}

void CImageCountDlg::SetCounts(const size_t counts[4])
{
    size_t total = 0;
    // The fifth pass writes the sum of the first four: 1, 2, 3 and 4 give 10. It relies on the ids
    // running on from IDC_COUNT4 to IDC_TOTAL.
    for (int i = 0; i < 5; ++i) {
        const size_t n = i < 4 ? counts[i] : total;
        if (i < 4)
            total += counts[i];
        if (auto* label = qobject_cast<QLabel*>(DialogItem(this, IDC_COUNT4 + i)))
            label->setText(QString::fromStdString(FormatNumber(static_cast<int64_t>(n)) + res::kCountSuffix));
    }
}

QString CImageCountDlg::Text(int index) const
{
    auto* label = qobject_cast<QLabel*>(DialogItem(const_cast<CImageCountDlg*>(this), IDC_COUNT4 + index));
    return label ? label->text() : QString();
}

// The platform's rectangles end one past their last pixel; Qt's bottom() and right() are the last pixel.
int CImageCountDlg::SeparatorY() const
{
    auto* self = const_cast<CImageCountDlg*>(this);
    const int aBottom = ItemRect(self, IDC_COUNT24).bottom() + 1;
    const int bTop = ItemRect(self, IDC_TOTAL).top();
    // Midway in the gap: a last pixel row of 99 makes aBottom 100, and a total starting at 110
    // puts the line at 105.
    return aBottom + (bTop - aBottom) / 2;
}

int CImageCountDlg::SeparatorLeft() const
{
    return ItemRect(const_cast<CImageCountDlg*>(this), IDC_TOTAL_LABEL).left() - 5;
}

int CImageCountDlg::SeparatorRight() const
{
    return ItemRect(const_cast<CImageCountDlg*>(this), IDC_COUNT24).right() + 1 + 5;
}

void CImageCountDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    const int y = SeparatorY();
    const int left = SeparatorLeft();
    const int right = SeparatorRight() - 1;  // the end point is not drawn
    if (right < left)
        return;
    p.setPen(GetSysColor(SysColor::BtnShadow, palette()));
    p.drawLine(left, y, right, y);
    p.setPen(GetSysColor(SysColor::BtnHighlight, palette()));
    // The highlight one pixel below the shadow makes the line look engraved.
    p.drawLine(left, y + 1, right, y + 1);
}

void RunCountImagesCommand(CQuarnDoc& doc, QWidget* parent)
{
    size_t counts[4] = {0, 0, 0, 0};
    doc.m_results.CountByDepth(counts);
    CImageCountDlg dlg(parent);
    dlg.SetCounts(counts);
    dlg.exec();
}

}  // namespace quarn
