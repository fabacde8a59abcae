// The palette list: every CLUT row of the read, for a 4- or 8-bit image to
// take as its palette. Moving through the list previews; OK keeps the
// palette, Cancel puts back what was shown.
#pragma once

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>

#include "image/ClutList.h"
#include "image/Palette.h"

class QComboBox;
class QLabel;
class QTreeView;

namespace quarn {

// A view over the rows, which it never copies row by row into the view:
// the list asks only for what it shows.
class CClutRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kFile, kNumber, kRow, kX, kY, kColours, kSwatch, kColumnCount };
    CClutRowModel(std::vector<CClutRowEntry> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const CClutRowEntry& Row(int i) const { return m_rows[static_cast<size_t>(i)]; }
    int Count() const { return static_cast<int>(m_rows.size()); }

private:
    std::vector<CClutRowEntry> m_rows;
};

class CPaletteDlg : public QDialog {
    Q_OBJECT

public:
    // depth: the image the palette is for. shown: what it shows now (its
    // row is selected first when it is in the list).
    CPaletteDlg(std::vector<CClutRowEntry> rows, int depth, const CPaletteChoice& shown, QWidget* parent = nullptr);

    // Called with each palette the user moves to.
    void SetPreview(std::function<void(const CPaletteChoice&)> preview) { m_preview = std::move(preview); }
    // The palette of the selected row and start column; empty without one.
    CPaletteChoice Choice() const;
    void SelectRow(int row);
    int SelectedRow() const;

    QTreeView* List() const { return m_list; }
    QComboBox* StartBox() const { return m_start; }
    CClutRowModel* Model() const { return m_model; }
    int Depth() const { return m_depth; }

private:
    void RowChanged();
    void Preview();

    CClutRowModel* m_model;
    QTreeView* m_list;
    QComboBox* m_start;
    QLabel* m_startLabel;
    int m_depth;
    std::function<void(const CPaletteChoice&)> m_preview;
};

class CQuarnDoc;

// The "choose a palette" command: the list over the document's read for its
// current image; the preview shows on the pane, OK keeps the palette for the
// image, Cancel puts back what was shown. True on OK.
bool RunPaletteDialog(CQuarnDoc& doc, QWidget* parent);

}  // namespace quarn
