/*
 * Asks for folder, format, naming and palettes, then runs a batch export and reports on it in the
 * same dialog. StartExport checks the folder, stores the choices in the settings, collects the
 * images and starts the batch. From then on a timer calls Poll, which shows the progress and calls
 * Finish once the batch has ended. Finish turns Cancel into Close and shows the summary. m_batch
 * and m_done carry the state: no batch yet, running, or done; a dialog runs at most one export.
 */
#include "dialogs/ExportDlg.h"

#include <climits>

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/Settings.h"
#include "res/ExportTexts.h"
#include "res/Strings.h"
#include "ui/MessageBox.h"
#include "ui/RecentFolders.h"

namespace quarn {
namespace {

// Often enough that the count moves smoothly and Cancel is seen at once.
constexpr int kPollMs = 50;

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

QString Count(size_t n)
{
    return QString::fromStdString(FormatNumber(static_cast<int64_t>(n)));
}

// The index is both the position in the format box and the number kept in the settings, so the
// order of the cases must match the order of the box's entries. Index 0 and any unknown one give
// PNG.
ExportFormat FormatAt(int index)
{
    switch (index) {
    case 1: return ExportFormat::Bmp;
    case 2: return ExportFormat::Tim;
    case 3: return ExportFormat::TimAsFound;
    default: return ExportFormat::Png;
    }
}

// The folder the dialog starts in: the last one written to while it is there.
QString StartFolder(const CSettings& settings)
{
    // A stored folder that is empty, relative or gone is passed over for the general start folder.
    const QString last = QString::fromStdString(settings.exportFolder);
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && QFileInfo(last).isDir())
        return last;
    return QString::fromStdString(DialogStartFolder());
}

// The id is what checkedId returns later, and 0 and 1 are also the values stored in the settings.
QRadioButton* AddChoice(QButtonGroup* group, QVBoxLayout* column, const char* text, int id)
{
    auto* button = new QRadioButton(Text(text));
    group->addButton(button, id);
    column->addWidget(button);
    return button;
}

}  // namespace

CExportDlg::CExportDlg(CSettings& settings, size_t count, Collect collect, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_count(count), m_collect(std::move(collect))
{
    setWindowTitle(Text(res::kExportCaption));
    auto* top = new QVBoxLayout(this);

    m_choices = new QWidget(this);
    auto* grid = new QGridLayout(m_choices);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* countLabel = new QLabel(QString::fromStdString(FormatText(res::kExportCount, Count(count).toStdString())));
    grid->addWidget(countLabel, 0, 0, 1, 3);

    m_folder = new QLineEdit(StartFolder(settings));
    m_folder->setMinimumWidth(320);
    auto* folderLabel = new QLabel(Text(res::kExportFolder));
    folderLabel->setBuddy(m_folder);
    m_browse = new QPushButton(Text(res::kExportBrowse));
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(m_folder, 1, 1);
    grid->addWidget(m_browse, 1, 2);

    m_format = new QComboBox;
    for (const char* name : res::kExportFormats)
        m_format->addItem(Text(name));
    // A stored number beyond the last choice is cut to it: 7 selects entry 3. FormatAt alone would
    // have turned it into PNG.
    m_format->setCurrentIndex(static_cast<int>(std::min<uint32_t>(settings.exportFormat, 3)));
    auto* formatLabel = new QLabel(Text(res::kExportFormat));
    formatLabel->setBuddy(m_format);
    grid->addWidget(formatLabel, 2, 0);
    grid->addWidget(m_format, 2, 1, 1, 2, Qt::AlignLeft);

    auto* boxes = new QHBoxLayout;
    auto* nameBox = new QGroupBox(Text(res::kExportNames));
    auto* nameColumn = new QVBoxLayout(nameBox);
    m_names = new QButtonGroup(this);
    AddChoice(m_names, nameColumn, res::kExportNameSave, 0);
    AddChoice(m_names, nameColumn, res::kExportNameDisc, 1);
    // Any stored value but 1 falls back to the first choice, so one button is checked from the
    // start and checkedId never has to report none.
    m_names->button(settings.exportNames == 1 ? 1 : 0)->setChecked(true);
    auto* paletteBox = new QGroupBox(Text(res::kExportPalettes));
    m_paletteBox = paletteBox;
    auto* paletteColumn = new QVBoxLayout(paletteBox);
    m_palettes = new QButtonGroup(this);
    AddChoice(m_palettes, paletteColumn, res::kExportPaletteShown, 0);
    AddChoice(m_palettes, paletteColumn, res::kExportPaletteEvery, 1);
    m_palettes->button(settings.exportPalettes == 1 ? 1 : 0)->setChecked(true);
    boxes->addWidget(nameBox);
    boxes->addWidget(paletteBox);
    grid->addLayout(boxes, 3, 0, 1, 3);
    top->addWidget(m_choices);

    m_progressText = new QLabel(QString::fromStdString(
        FormatText(res::kExportProgress, {"0", Count(count).toStdString()})));
    m_bar = new QProgressBar;
    // The bar counts in int, so a larger size_t is cut to INT_MAX rather than wrapping to a
    // negative range.
    m_bar->setRange(0, static_cast<int>(std::min<size_t>(count, INT_MAX)));
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_summaryText = new QLabel;
    m_summaryText->setWordWrap(true);
    m_summaryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_progressText);
    top->addWidget(m_bar);
    top->addWidget(m_summaryText);
    // The progress and summary parts stay hidden until needed; the layout's fixed size constraint
    // makes the dialog grow when they are shown.
    m_progressText->hide();
    m_bar->hide();
    m_summaryText->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_start = new QPushButton(Text(res::kExportStart));
    m_start->setDefault(true);
    m_cancel = new QPushButton(Text(res::kExportCancel));
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMs);
    // The timer fires in the dialog's own thread, so the widgets are updated there and the batch
    // never needs to touch them.
    connect(m_timer, &QTimer::timeout, this, &CExportDlg::Poll);
    connect(m_browse, &QPushButton::clicked, this, &CExportDlg::Browse);
    connect(m_format, &QComboBox::currentIndexChanged, this, &CExportDlg::FormatChanged);
    connect(m_start, &QPushButton::clicked, this, &CExportDlg::StartExport);
    connect(m_cancel, &QPushButton::clicked, this, &CExportDlg::reject);
    // The format was selected before the signal was connected, so the palette box has to be
    // brought in line by hand once.
    FormatChanged();
}

CExportDlg::~CExportDlg() = default;

// True between the creation of the batch and the end of Finish's bookkeeping; reject uses it to
// tell cancelling from closing.
bool CExportDlg::Running() const
{
    return m_batch && !m_done;
}

void CExportDlg::FormatChanged()
{
    // A TIM file holds every palette; the choice is for the bitmap formats.
    const ExportFormat format = FormatAt(m_format->currentIndex());
    m_paletteBox->setEnabled(format == ExportFormat::Png || format == ExportFormat::Bmp);
}

void CExportDlg::Browse()
{
    // Browsing changes the text field and notes the folder as used; the export settings are not
    // written until StartExport.
    QFileDialog dialog(this, Text(res::kExportChooseFolder), m_folder->text());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().first());
    m_folder->setText(chosen);
    NoteFolderUsed(chosen.toStdString());
}

void CExportDlg::StartExport()
{
    // m_batch is kept after the export ends, so a second start is turned away here.
    if (m_batch)
        return;
    // cleanPath drops doubled and trailing slashes: "/a//b/" becomes "/a/b".
    const QString folder = QDir::cleanPath(m_folder->text().trimmed());
    // A relative path is refused, as it would depend on the process's current directory. The
    // dialog stays open with its choices still editable.
    if (m_folder->text().trimmed().isEmpty() || !QDir::isAbsolutePath(folder)) {
        ShowMessageBox(this, FormatText(res::kExportFolderUnwritable, m_folder->text().toStdString()));
        return;
    }
    CExportRequest request;
    request.folder = folder.toStdString();
    request.format = FormatAt(m_format->currentIndex());
    request.palettes = m_palettes->checkedId() == 1 ? ExportPalettes::EveryRow : ExportPalettes::Shown;
    // As Save writes a PNG: transparent where the pane shows it so.
    request.transparent = m_settings.mask != 0;
    request.threads = m_threads;
    const ExportNaming naming = m_names->checkedId() == 1 ? ExportNaming::Disc : ExportNaming::Save;

    // The choices are stored before the batch starts, so they are remembered even when the export
    // is cancelled or fails. They must also be read before the request is moved into Start.
    m_settings.exportFolder = request.folder;
    m_settings.exportFormat = static_cast<uint32_t>(m_format->currentIndex());
    m_settings.exportNames = naming == ExportNaming::Disc ? 1 : 0;
    m_settings.exportPalettes = request.palettes == ExportPalettes::EveryRow ? 1 : 0;

    // The images are collected this late because the list depends on the naming chosen. Its size
    // may differ from the count given to the constructor, so m_count and the bar's range are set
    // anew.
    std::vector<CExportImage> images = m_collect ? m_collect(naming) : std::vector<CExportImage>{};
    m_count = images.size();
    m_bar->setRange(0, static_cast<int>(std::min<size_t>(m_count, INT_MAX)));
    m_choices->setEnabled(false);
    m_start->setEnabled(false);
    m_progressText->show();
    m_bar->show();
    m_batch = std::make_unique<CBatchExport>();
    m_batch->Start(std::move(request), std::move(images));
    // Polled at once so that the text shows the new count without waiting for the first tick.
    Poll();
    m_timer->start();
}

void CExportDlg::Poll()
{
    // A tick that comes after Finish is ignored here, so the summary is built once.
    if (!m_batch || m_done)
        return;
    const size_t done = m_batch->Done();
    m_progressText->setText(QString::fromStdString(
        FormatText(res::kExportProgress, {Count(done).toStdString(), Count(m_count).toStdString()})));
    m_bar->setValue(static_cast<int>(std::min<size_t>(done, INT_MAX)));
    if (m_batch->Finished())
        Finish();
}

void CExportDlg::Finish()
{
    m_timer->stop();
    // Wait comes before Summary, so that the figures are read after the batch has ended.
    m_batch->Wait();
    m_summary = m_batch->Summary();
    // From here Running() is false, and the next reject closes the dialog instead of cancelling.
    m_done = true;
    // The bar is filled after a cancelled export too; the summary text tells how far it really
    // got.
    m_bar->setValue(m_bar->maximum());
    // Every stop reason but None gets the cancelled heading, a full disk or a folder error as
    // well.
    QString text = Text(m_summary.stop == ExportStop::None ? res::kExportDone : res::kExportCancelled);
    text += u'\n';
    text += QString::fromStdString(FormatText(res::kExportSummary,
                                              {Count(m_summary.written).toStdString(),
                                               Count(m_summary.files).toStdString(),
                                               Count(m_summary.skipped).toStdString(),
                                               Count(m_summary.failed).toStdString()}));
    if (!m_summary.firstError.empty())
        text += u'\n' + QString::fromStdString(FormatText(res::kExportFirstError, m_summary.firstError));
    m_summaryText->setText(text);
    m_summaryText->show();
    m_cancel->setText(Text(res::kExportClose));
    // reject disabled the button if the export was cancelled, so it is enabled again before it
    // takes the focus.
    m_cancel->setEnabled(true);
    m_cancel->setDefault(true);
    m_cancel->setFocus();
    // What stopped every image is told once, over the summary.
    if (m_summary.stop == ExportStop::Folder || m_summary.stop == ExportStop::DiskFull)
        ShowMessageBox(this, m_summary.stopMessage);
}

// Escape and the window's close button come through here as well as Cancel, so none of them can
// close the dialog under a running batch. The first call asks the batch to stop; one made after
// Finish closes.
void CExportDlg::reject()
{
    if (Running()) {
        // The workers stop after the file they write; the summary follows
        // at the next poll.
        m_batch->Cancel();
        m_cancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void RunExportDialog(CSettings& settings, size_t count, CExportDlg::Collect collect, QWidget* parent)
{
    // The dialog keeps a reference to the settings and writes to it in StartExport, so the caller
    // sees the stored choices once exec returns.
    CExportDlg dialog(settings, count, std::move(collect), parent);
    dialog.exec();
}

}  // namespace quarn
