// The reading results dialog: every file read, its image count and how
// reading it went, shown and not changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>

class QTreeView;

namespace quarn {

class CQuarnDoc;
class CReadResultList;

// One row per read result, copied under the list's lock when the dialog opens.
class CReadResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Row {
        std::string name;
        std::string path;
        size_t images = 0;
        int32_t code = 0;
    };

    explicit CReadResultModel(const CReadResultList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<Row>& Rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
    QIcon m_icons[2];
};

// The text a result code shows: its own where the table has one, and the
// undefined-error text for any other failure.
std::string ReadResultText(int32_t code);

class CReadResultDlg : public QDialog {
    Q_OBJECT

public:
    enum : int { IDC_LIST = 1016 };

    CReadResultDlg(const CReadResultList& list, QWidget* parent = nullptr);
    QTreeView* List() const { return m_list; }
    CReadResultModel* Model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    // The list takes what the user gives the dialog; Close keeps its corner.
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeView* m_list;
    CReadResultModel* m_model;
    QSize m_listMargin;    // the dialog's size less the list's, as the template has them
    QPoint m_closeMargin;  // Close's distance from the bottom right corner
};

// cmd::ReadResults.
void RunReadResultsCommand(CQuarnDoc& doc, QWidget* parent);

}  // namespace quarn
