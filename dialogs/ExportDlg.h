// The dialog of the commands that write many images: the folder, the format,
// the names and the palettes; then the progress while the images are written
// and a summary at the end.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "document/BatchExport.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quarn {

struct CSettings;

class CExportDlg : public QDialog {
    Q_OBJECT
public:
    // The images to write, named as asked; called when the export starts.
    using Collect = std::function<std::vector<CExportImage>(ExportNaming)>;

    // count: how many images the command takes. The choices start as the
    // settings hold them, and go back into them when the export starts.
    CExportDlg(CSettings& settings, size_t count, Collect collect, QWidget* parent = nullptr);
    ~CExportDlg() override;

    // Starts the export as the dialog's fields say (the Export button).
    void StartExport();
    bool Running() const;
    // Set once the export has ended and the summary is shown.
    const CExportSummary* Summary() const { return m_done ? &m_summary : nullptr; }

    // The worker threads an export uses (0: one per core); for tests.
    void SetThreads(unsigned threads) { m_threads = threads; }

    QLineEdit* FolderEdit() const { return m_folder; }
    QComboBox* FormatBox() const { return m_format; }
    QButtonGroup* NameGroup() const { return m_names; }
    QButtonGroup* PaletteGroup() const { return m_palettes; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* ProgressLabel() const { return m_progressText; }
    QProgressBar* ProgressBar() const { return m_bar; }
    QLabel* SummaryLabel() const { return m_summaryText; }

public slots:
    // While an export runs: stops it, and the dialog stays to show what was
    // done. Otherwise closes the dialog.
    void reject() override;

private:
    void Browse();
    void FormatChanged();
    void Poll();
    void Finish();

    CSettings& m_settings;
    size_t m_count;
    Collect m_collect;
    unsigned m_threads = 0;
    std::unique_ptr<CBatchExport> m_batch;
    CExportSummary m_summary;
    bool m_done = false;

    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_format = nullptr;
    QButtonGroup* m_names = nullptr;
    QButtonGroup* m_palettes = nullptr;
    QWidget* m_choices = nullptr;
    QWidget* m_paletteBox = nullptr;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_summaryText = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
};

// Runs the dialog modally; returns when the user closes it.
void RunExportDialog(CSettings& settings, size_t count, CExportDlg::Collect collect, QWidget* parent);

}  // namespace quarn
