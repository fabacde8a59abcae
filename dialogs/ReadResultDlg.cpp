/*
 * Shows how reading each file went, in a table the user can look at but not edit. The model copies
 * the result list into plain rows once, then formats a cell from that copy whenever the view asks
 * for it, so results that change while the dialog is open do not appear. The dialog takes its
 * layout from a template and records the margins that its resize handler needs to keep the list
 * and Close in place. RunReadResultsCommand builds it over the document's results and runs it
 * modally.
 */
#include "dialogs/ReadResultDlg.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>

#include "dialogs/CloseOnlyDialog.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "res/DialogArt.h"
#include "res/Dialogs.h"
#include "res/Strings.h"
#include "res/Texts.h"
#include "ui/DialogBuilder.h"
#include "ui/PixelArt.h"

namespace quarn {
namespace {

// The highest code looked up by its own number; ReadResultText gives the generic text for anything
// above it.
constexpr int kLastCauseWithText = 14;

// A cell whose text the column cuts short shows it whole in a tool tip.
class CCutTextTipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // The size hint covers the icon and margins as well as the text, so the tip appears once
        // the whole cell no longer fits: a hint of 180 in a column 120 wide shows it, a hint of
        // exactly 120 does not.
        if (sizeHint(option, index).width() > option.rect.width() && !text.isEmpty()) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        } else {
            // Moving from a cut cell to one that fits has to take the earlier tip down.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
};

}  // namespace

std::string ReadResultText(int32_t code)
{
    // 0 is looked up like the causes, so a good read has a text too. 14 gets its own text; 15 and
    // -1 get the generic one.
    if (code != 0 && (code < 1 || code > kLastCauseWithText))
        return LoadStringText(str::ReadErrorGeneric);
    return GetReadErrorText(code);
}

// --- reading results ---------------------------------------------------------

CReadResultModel::CReadResultModel(const CReadResultList& list, QObject* parent) : QAbstractTableModel(parent)
{
    {
        // The copy is all that happens under the lock; formatting waits for the view.
        auto lock = list.Lock();
        const size_t n = list.GetResultCount();
        m_rows.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const CReadResult* r = list.GetResult(i);
            // Only the number of images is kept, so no row points into the list once the lock is
            // released.
            m_rows.push_back(Row{r->m_strDisplayName, r->m_strPath, r->m_images.size(), r->m_nErrorCode});
        }
    }
    for (int i = 0; i < 2; ++i)
        m_icons[i] = QIcon(QPixmap::fromImage(PixelArtImage(res::ReadStateArt(i))));
}

int CReadResultModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells have no children. Without the 0 the tree view would
    // take the rows to repeat beneath each one.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CReadResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant CReadResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return QString::fromStdString(row.name);
        case 1: return QString::fromStdString(FormatNumber(static_cast<int64_t>(row.images)));
        case 2: return QString::fromStdString(row.path);
        case 3: return QString::fromStdString(ReadResultText(row.code));
        default: return {};
        }
    }
    // Icon 0 stands for a good read and icon 1 for any failure, in the name column only.
    if (role == Qt::DecorationRole && index.column() == 0)
        return m_icons[row.code == 0 ? 0 : 1];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((index.column() == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant CReadResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The last section, 3, is also the last index used in the column tables, so the check guards
    // the array access below.
    if (orientation != Qt::Horizontal || section < 0 || section > 3)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(res::kResultColumns[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

CReadResultDlg::CReadResultDlg(const CReadResultList& list, QWidget* parent) : QDialog(parent)
{
    // The controls must exist before DialogItem can look them up, so the template is built first.
    BuildCloseOnlyDialog(this, res::IDD_READ_RESULT);
    m_list = qobject_cast<QTreeView*>(DialogItem(this, IDC_LIST));
    m_model = new CReadResultModel(list, this);
    m_list->setModel(m_model);
    m_list->setIconSize(QSize(16, 16));
    for (int c = 0; c < 4; ++c)
        m_list->header()->resizeSection(c, res::kResultColumnWidths[c]);
    // The selection stays visible when the focus is on Close, as the platform's list shows it.
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(pal);
    // A view does not own its delegate; the list is made its parent so that the two go together.
    m_list->setItemDelegate(new CCutTextTipDelegate(m_list));

    // The template's size is the smallest; the list grows with the dialog.
    const QSize built = size();
    QWidget* close = DialogItem(this, 2);
    // Both margins are measured while the dialog still has the template's size. If it is 400 by
    // 300 with a list of 380 by 240, the margin is 20 by 60, and at 500 by 400 the list becomes
    // 480 by 340.
    m_listMargin = built - m_list->size();
    m_closeMargin = QPoint(built.width() - close->x(), built.height() - close->y());
    setMinimumSize(built);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
}

void CReadResultDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_list->resize(size() - m_listMargin);
    DialogItem(this, 2)->move(width() - m_closeMargin.x(), height() - m_closeMargin.y());
}

// A spontaneous show comes from the window system, as when a minimised window is restored, and
// leaves the focus where the user had it.
void CReadResultDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Close comes first in the tab order and so has the focus at open.
    if (!event->spontaneous())
        DialogItem(this, 2)->setFocus(Qt::OtherFocusReason);
}

void RunReadResultsCommand(CQuarnDoc& doc, QWidget* parent)
{
    CReadResultDlg dlg(doc.m_results, parent);
    dlg.exec();
}

}  // namespace quarn
