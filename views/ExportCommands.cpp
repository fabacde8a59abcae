#include "views/ExportCommands.h"

#include <memory>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "res/CommandIds.h"
#include "document/QuarnDoc.h"
#include "document/WaitCursor.h"
#include "image/Writers.h"
#include "res/ExportTexts.h"
#include "res/Strings.h"
#include "shell/DesktopWallpaper.h"
#include "ui/DibImage.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"
#include "ui/RecentFolders.h"

namespace quarn {
namespace {

// Ours, after the two of the string table: PNG, and TIM files that keep the
// image's own bytes (the last one).
constexpr const char* kPngFilter = "PNG ファイル (*.png)|*.png||";

void ShowMessage(CQuarnDoc& doc, QWidget* parent, const std::string& text)
{
    if (doc.Ui()) {
        doc.Ui()->ShowMessage(text);
        return;
    }
    ShowMessageBox(parent, text);
}

// The extension the dialog adds to a bare name follows the filter chosen.
QString SuffixOfFilter(const QString& nameFilter)
{
    const qsizetype dot = nameFilter.lastIndexOf(QStringLiteral("*."));
    if (dot < 0)
        return QString();
    QString suffix = nameFilter.mid(dot + 2);
    const qsizetype end = suffix.indexOf(u')');
    return end < 0 ? suffix : suffix.left(end);
}

// The chosen filter's place in the list. The dialog hides the patterns we
// append, so the text it reports is the start of one of ours.
qsizetype FilterIndex(const QFileDialog& dialog)
{
    const QString chosen = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i] == chosen || filters[i].startsWith(chosen + QStringLiteral(" (")))
            return i;
    return -1;
}

void RunSave(CQuarnDoc& doc, QWidget* parent)
{
    std::unique_ptr<QFileDialog> dialog = CreateSaveDialog(doc, parent);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const qsizetype index = FilterIndex(*dialog);
    if (index >= 0)
        doc.m_set.lastFilter = static_cast<uint32_t>(index + 1);
    const bool asFound = index >= 0 && index == dialog->nameFilters().size() - 1;
    const std::string path = QDir::toNativeSeparators(dialog->selectedFiles().first()).toStdString();
    dialog.reset();
    // The dialog asked before it let an existing name through; any other
    // file is made new, so one that appears meanwhile is not overwritten.
    // A link is never written through (a replacement refuses it, a new file
    // cannot be made over it).
    const bool chosenToReplace = QFileInfo::exists(QString::fromStdString(path));
    const WriteMode mode = chosenToReplace ? WriteMode::Replace : WriteMode::CreateNew;

    std::string message;
    bool ok;
    {
        CWaitCursor wait(doc);
        ok = SaveCurrentImage(doc, path, message, mode, asFound);
    }
    if (ok)
        NoteFileSaved(path);
    else
        ShowMessage(doc, parent, message);
}

void RunCopy(CQuarnDoc& doc)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    const CTimImage& image = doc.m_currentImage;
    CWaitCursor wait(doc);
    const QImage picture = DibToImage(image.m_pBitmap.get(), image.m_nBitmapSize);
    if (picture.isNull())
        return;
    auto* data = new QMimeData;
    data->setImageData(picture);
    // The bitmap bytes themselves, for programs that take a bitmap file.
    CDibInfo info;
    if (ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info)) {
        const std::vector<uint8_t> header = BuildBitmapFileHeader(image.m_nBitmapSize, info.bits);
        QByteArray bmp(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
        bmp.append(reinterpret_cast<const char*>(image.m_pBitmap.get()), static_cast<qsizetype>(image.m_nBitmapSize));
        data->setData(QStringLiteral("image/bmp"), bmp);
    }
    clipboard->setMimeData(data);
}

WallpaperSetter& Setter()
{
    static WallpaperSetter setter;
    return setter;
}

void RunWallpaper(CQuarnDoc& doc, QWidget* parent)
{
    CWaitCursor wait(doc);
    const std::string path = WallpaperPath();
    bool ok = false;
    if (path.empty()) {
        doc.m_strLastError = FormatText(LoadStringText(str::CreateFailed), FormatText(LoadStringText(str::WallpaperFile), ""));
    } else {
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        // Our own file from an earlier wallpaper, replaced whole.
        ok = doc.WriteBitmap(path, WriteMode::Replace);
    }
    wait.Restore();
    if (!ok) {
        ShowMessage(doc, parent, FormatText(LoadStringText(str::WallpaperFailed), doc.m_strLastError));
        return;
    }
    // The answer comes later; it is only told while the window that asked is there.
    QObject* context = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    const QPointer<QWidget> asker(parent);
    WallpaperDone done = [&doc, asker, orphan = parent == nullptr](bool applied, const std::string& cause) {
        if (applied || (!orphan && !asker))
            return;
        ShowMessage(doc, asker.data(), FormatText(LoadStringText(str::WallpaperFailed), cause));
    };
    if (Setter())
        Setter()(path, std::move(done));
    else
        ApplyDesktopWallpaper(path, context, std::move(done));
}

}  // namespace

std::unique_ptr<QFileDialog> CreateSaveDialog(CQuarnDoc& doc, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFiltersFromTable(LoadStringText(str::SaveFilter)) + NameFiltersFromTable(kPngFilter) +
                                NameFiltersFromTable(res::kTimAsFoundFilter);
    dialog->setNameFilters(filters);
    const uint32_t last = doc.m_set.lastFilter;
    const QString chosen = last >= 1 && last <= static_cast<uint32_t>(filters.size()) ? filters[last - 1] : filters.value(0);
    dialog->selectNameFilter(chosen);
    dialog->setDefaultSuffix(SuffixOfFilter(chosen));
    QFileDialog* raw = dialog.get();
    QObject::connect(raw, &QFileDialog::filterSelected, raw,
                     [raw](const QString& filter) { raw->setDefaultSuffix(SuffixOfFilter(filter)); });
    // The folder of the last save, not wherever the program was started.
    dialog->setDirectory(QString::fromStdString(SaveStartFolder()));
    dialog->selectFile(QString::fromStdString(doc.DefaultSaveName()));
    return dialog;
}

bool SaveCurrentImage(CQuarnDoc& doc, const std::string& path, std::string& message, WriteMode mode, bool asFound)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    bool ok;
    if (suffix == QLatin1String("bmp")) {
        ok = doc.WriteBitmap(path, mode);
    } else if (suffix == QLatin1String("tim")) {
        ok = asFound ? doc.WriteTimAsFound(path, mode) : doc.WriteTim(path, mode);
    } else if (suffix == QLatin1String("png")) {
        ok = doc.WritePng(path, mode);
    } else {
        message = FormatText(LoadStringText(str::UnknownExtension), path);
        return false;
    }
    if (!ok)
        message = doc.m_strLastError;
    return ok;
}

std::string WallpaperPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Never a path relative to wherever the program was started.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {};
    return FormatText(LoadStringText(str::WallpaperFile), QDir::cleanPath(folder).toStdString());
}

void SetWallpaperSetter(WallpaperSetter setter)
{
    Setter() = std::move(setter);
}

void AddExportCommands(CCommandTable& table, CQuarnDoc& doc, QWidget* parent)
{
    // Only an image with a display bitmap has anything to export.
    const auto shown = EnabledWhen([&doc] { return doc.HasCurrentBitmap(); });
    table.Add(cmd::FileSave, {shown, [&doc, parent] { RunSave(doc, parent); }});
    table.Add(cmd::EditCopy, {shown, [&doc] { RunCopy(doc); }});
    table.Add(cmd::Wallpaper, {shown, [&doc, parent] { RunWallpaper(doc, parent); }});
}

}  // namespace quarn
