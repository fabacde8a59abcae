/*
 * Lists palette rows with their colours drawn as swatches and lets the user pick one, plus the
 * start column when a 4-bit image can take part of a wider row. A change of row refills the start
 * box through RowChanged, and a change of either sends Choice() to the preview callback.
 * RunPaletteDialog connects this to the document: previews while the dialog is open, ChoosePalette
 * on OK, and the former palette shown again otherwise. The swatch delegate reads the dialog's
 * selection at paint time, so the frame needs no state of its own.
 */
#include "dialogs/PaletteDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "res/PaletteTexts.h"

namespace quarn {
namespace {

QColor ColourOf(uint16_t v)
{
    const CRgb c = PsColour(v);
    return QColor(c.r, c.g, c.b);
}

// The row's colours side by side across the cell; for a 4-bit image the 16
// the selected start column takes are framed.
class CSwatchDelegate : public QStyledItemDelegate {
public:
    CSwatchDelegate(const CClutRowModel& model, const CPaletteDlg& dialog, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_dialog(dialog)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class draws first, so that the selection background lies beneath the swatches.
        QStyledItemDelegate::paint(p, option, index);
        const CClutRowEntry& e = m_model.Row(index.row());
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        const int n = e.colours;
        if (n <= 0 || r.width() <= 0)
            return;
        // Left edge of colour i, computed from the whole width so that rounding never adds up: 100
        // pixels and 16 colours give 0, 6, 12 and so on, with left(16) at exactly 100. Each swatch
        // ends one pixel before the next begins, leaving no gaps. With more colours than pixels
        // some swatches get no width.
        auto left = [&](int i) { return r.left() + static_cast<int>(static_cast<int64_t>(r.width()) * i / n); };
        for (int i = 0; i < n; ++i)
            p->fillRect(QRect(QPoint(left(i), r.top()), QPoint(left(i + 1) - 1, r.bottom())), ColourOf(e.Colour(i)));
        // A row of 16 or fewer colours offers no part to mark, so only wider rows get the frame.
        // For start 16 it runs from colour 16 to colour 31, cut off at the row's end.
        if (m_dialog.Depth() == 4 && n > 16 && index.row() == m_dialog.SelectedRow()) {
            const int start = m_dialog.Choice().start;
            p->setPen(QPen(option.palette.highlightedText().color(), 2));
            p->drawRect(QRect(QPoint(left(start), r.top()), QPoint(left(std::min(start + 16, n)) - 1, r.bottom())));
        }
    }

private:
    const CClutRowModel& m_model;
    const CPaletteDlg& m_dialog;
};

}  // namespace

CClutRowModel::CClutRowModel(std::vector<CClutRowEntry> rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows))
{
}

int CClutRowModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has rows, and a valid parent reports none, or the
    // tree view would look for children under each row.
    return parent.isValid() ? 0 : Count();
}

int CClutRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CClutRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const CClutRowEntry& e = Row(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case kFile: return e.result ? QString::fromStdString(e.result->m_strDisplayName) : QString();
        case kNumber: return e.number;
        // Rows are counted from 0 inside and shown from 1; the number column shows its value
        // unchanged.
        case kRow: return e.row + 1;
        case kX: return e.x;
        case kY: return e.y;
        case kColours: return e.colours;
        // The swatch column has no text, as its delegate paints it.
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == kFile && e.result)
        return QString::fromStdString(e.result->m_strPath);
    if (role == Qt::TextAlignmentRole && index.column() != kFile)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CClutRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    // The titles are looked up by column number, so their table has to keep the order of the
    // column constants.
    return QString::fromUtf8(res::kPaletteColumns[section]);
}

CPaletteDlg::CPaletteDlg(std::vector<CClutRowEntry> rows, int depth, const CPaletteChoice& shown, QWidget* parent)
    : QDialog(parent), m_depth(depth)
{
    setWindowTitle(QString::fromUtf8(res::kPaletteTitle));
    m_model = new CClutRowModel(std::move(rows), this);
    m_list = new QTreeView(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);  // what keeps a list of 100,000 rows quick
    m_list->setAllColumnsShowFocus(true);
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the list is passed as its parent to have
    // it deleted.
    m_list->setItemDelegateForColumn(CClutRowModel::kSwatch, new CSwatchDelegate(*m_model, *this, m_list));
    for (int c = 0; c < CClutRowModel::kColumnCount; ++c)
        m_list->setColumnWidth(c, res::kPaletteColumnWidths[c]);
    m_list->header()->setStretchLastSection(true);

    m_startLabel = new QLabel(QString::fromUtf8(res::kPaletteStart), this);
    m_start = new QComboBox(this);
    m_startLabel->setBuddy(m_start);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_startLabel);
    startRow->addWidget(m_start);
    startRow->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    if (m_model->Count() == 0)
        layout->addWidget(new QLabel(QString::fromUtf8(res::kPaletteNoRows), this));
    layout->addWidget(m_list, 1);
    layout->addLayout(startRow);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_model->Count() > 0);
    resize(720, 420);

    // The row shown now is selected before the signals are connected, so that
    // opening previews nothing.
    int first = m_model->Count() > 0 ? 0 : -1;
    // Source, number and row must all match; if no row does, the first one is selected, and an
    // empty list selects nothing.
    for (int i = 0; i < m_model->Count(); ++i) {
        const CClutRowEntry& e = m_model->Row(i);
        if (e.result == shown.source && e.number == shown.number && e.row == shown.row) {
            first = i;
            break;
        }
    }
    if (first >= 0) {
        SelectRow(first);
        // Called by hand since no signal is connected yet. It fills the start box, which must
        // happen before the shown start can be looked up; a start not on offer leaves the first
        // one selected.
        RowChanged();
        const int at = m_start->findData(shown.start);
        if (at >= 0)
            m_start->setCurrentIndex(at);
    } else {
        RowChanged();
    }
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // The order matters: Preview reads the start box through Choice(), so the box must already
        // belong to the new row.
        RowChanged();
        Preview();
    });
    connect(m_start, &QComboBox::currentIndexChanged, this, [this] {
        // The frame depends on the start column but no model data has changed, so the list has to
        // be told to repaint.
        m_list->viewport()->update();
        Preview();
    });
}

void CPaletteDlg::SelectRow(int row)
{
    if (row < 0 || row >= m_model->Count())
        return;
    const QModelIndex index = m_model->index(row, 0);
    // Sets the current index as well as the selection, because SelectedRow goes by the current
    // index.
    m_list->selectionModel()->setCurrentIndex(index,
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

int CPaletteDlg::SelectedRow() const
{
    const QModelIndex index = m_list->selectionModel()->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void CPaletteDlg::RowChanged()
{
    const int row = SelectedRow();
    const uint32_t colours = row >= 0 ? m_model->Row(row).colours : 0;
    const std::vector<int> starts = StartColumns(colours, m_depth);
    // Clearing and refilling the box would otherwise emit currentIndexChanged and preview
    // half-built choices; blocked, a change of row gives a single preview.
    const QSignalBlocker block(m_start);
    m_start->clear();
    for (int s : starts)
        m_start->addItem(QString::number(s), s);
    m_start->setCurrentIndex(0);
    // Only a 4-bit image takes part of a wider row.
    const bool offer = m_depth == 4 && starts.size() > 1;
    m_start->setEnabled(offer);
    m_startLabel->setEnabled(offer);
}

CPaletteChoice CPaletteDlg::Choice() const
{
    CPaletteChoice choice;
    const int row = SelectedRow();
    // With no row selected the default choice goes back, and RunPaletteDialog tests for an empty
    // one.
    if (row < 0)
        return choice;
    const CClutRowEntry& e = m_model->Row(row);
    choice.source = e.result;
    choice.number = e.number;
    choice.row = e.row;
    choice.start = m_start->currentIndex() >= 0 ? m_start->currentData().toInt() : 0;
    // The length is two per colour, as each is a 16-bit value: 256 colours give 512.
    choice.colours = TakeClutColours(e.data, 2u * e.colours, e.colours, 0, choice.start, m_depth);
    return choice;
}

void CPaletteDlg::Preview()
{
    if (m_preview)
        m_preview(Choice());
}

bool RunPaletteDialog(CQuarnDoc& doc, QWidget* parent)
{
    if (!doc.CanChoosePalette())
        return false;
    // Taken before any preview, so that it can be put back if the dialog is not accepted.
    const CPaletteChoice shown = doc.ShownPalette();
    CPaletteDlg dialog(doc.PaletteRows(), doc.CurrentImage().m_layout.depth, shown, parent);
    dialog.SetPreview([&doc](const CPaletteChoice& choice) { doc.PreviewPalette(choice); });
    // OK with an empty choice is treated like cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.Choice().Empty()) {
        doc.PreviewPalette(shown);
        return false;
    }
    doc.ChoosePalette(dialog.Choice());
    return true;
}

}  // namespace quarn
