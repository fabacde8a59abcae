#include "views/ExportCommands.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "res/CommandIds.h"
#include "document/QuarnDoc.h"
#include "document/WaitCursor.h"
#include "image/Writers.h"
#include "res/Strings.h"
#include "ui/DibImage.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"

namespace quarn {
namespace {

enum : unsigned {
    kCreateFailed = 61204,
    kDesktopWallpaperFailed = 61223,
    kWallpaperFile = 61224,
    kWallpaperFailed = 61226,
    kUnknownExtension = 61233,
    kSaveFilter = 61228,
};

// Ours, after the two of the string table.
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
    const std::string path = QDir::toNativeSeparators(dialog->selectedFiles().first()).toStdString();
    dialog.reset();

    std::string message;
    bool ok;
    {
        CWaitCursor wait(doc);
        ok = SaveCurrentImage(doc, path, message);
    }
    if (!ok)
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
        doc.m_strLastError = FormatText(LoadStringText(kCreateFailed), FormatText(LoadStringText(kWallpaperFile), ""));
    } else {
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        ok = doc.WriteBitmap(path);
    }
    if (!ok) {
        wait.Restore();
        ShowMessage(doc, parent, FormatText(LoadStringText(kWallpaperFailed), doc.m_strLastError));
        return;
    }
    std::string cause;
    const bool applied = Setter() ? Setter()(path, cause) : ApplyDesktopWallpaper(path, cause);
    wait.Restore();
    if (!applied)
        ShowMessage(doc, parent, FormatText(LoadStringText(kWallpaperFailed), cause));
}

// Runs a desktop tool with an argument list (never through a shell); true
// when it started and finished with exit code 0.
bool RunTool(const QString& program, const QStringList& args, QByteArray* output = nullptr)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ApplyXfce(const QString& file)
{
    QByteArray list;
    if (!RunTool(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                 QStringLiteral("-l")}, &list))
        return false;
    bool any = false;
    for (const QByteArray& line : list.split('\n')) {
        const QString property = QString::fromUtf8(line.trimmed());
        if (property.endsWith(QStringLiteral("/last-image")))
            any |= RunTool(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                           QStringLiteral("-p"), property, QStringLiteral("-s"), file});
    }
    return any;
}

}  // namespace

std::unique_ptr<QFileDialog> CreateSaveDialog(CQuarnDoc& doc, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFiltersFromTable(LoadStringText(kSaveFilter)) + NameFiltersFromTable(kPngFilter);
    dialog->setNameFilters(filters);
    const uint32_t last = doc.m_set.lastFilter;
    const QString chosen = last >= 1 && last <= static_cast<uint32_t>(filters.size()) ? filters[last - 1] : filters.value(0);
    dialog->selectNameFilter(chosen);
    dialog->setDefaultSuffix(SuffixOfFilter(chosen));
    QFileDialog* raw = dialog.get();
    QObject::connect(raw, &QFileDialog::filterSelected, raw,
                     [raw](const QString& filter) { raw->setDefaultSuffix(SuffixOfFilter(filter)); });
    dialog->selectFile(QString::fromStdString(doc.DefaultSaveName()));
    return dialog;
}

bool SaveCurrentImage(CQuarnDoc& doc, const std::string& path, std::string& message)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    bool ok;
    if (suffix == QLatin1String("bmp")) {
        ok = doc.WriteBitmap(path);
    } else if (suffix == QLatin1String("tim")) {
        ok = doc.WriteTim(path);
    } else if (suffix == QLatin1String("png")) {
        ok = doc.WritePng(path);
    } else {
        message = FormatText(LoadStringText(kUnknownExtension), path);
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
    return FormatText(LoadStringText(kWallpaperFile), QDir::cleanPath(folder).toStdString());
}

void SetWallpaperSetter(WallpaperSetter setter)
{
    Setter() = std::move(setter);
}

bool ApplyDesktopWallpaper(const std::string& path, std::string& cause)
{
    const QString file = QString::fromStdString(path);
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(u':');
    const QString gsettings = QStringLiteral("gsettings");
    const QString set = QStringLiteral("set");
    bool ok = false;
    if (desktops.contains(QStringLiteral("KDE"))) {
        ok = RunTool(QStringLiteral("plasma-apply-wallpaperimage"), {file});
    } else if (desktops.contains(QStringLiteral("XFCE"))) {
        ok = ApplyXfce(file);
    } else if (desktops.contains(QStringLiteral("MATE"))) {
        ok = RunTool(gsettings, {set, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), file});
    } else if (desktops.contains(QStringLiteral("X-CINNAMON")) || desktops.contains(QStringLiteral("CINNAMON"))) {
        ok = RunTool(gsettings, {set, QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), uri});
    } else if (desktops.contains(QStringLiteral("LXQT"))) {
        ok = RunTool(QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper"), file});
    } else if (desktops.contains(QStringLiteral("LXDE"))) {
        ok = RunTool(QStringLiteral("pcmanfm"), {QStringLiteral("--set-wallpaper"), file});
    } else {
        // GNOME and the desktops built on its settings; also the guess for
        // a desktop that does not name itself.
        const QString schema = QStringLiteral("org.gnome.desktop.background");
        ok = RunTool(gsettings, {set, schema, QStringLiteral("picture-uri"), uri});
        // The dark style has a key of its own since GNOME 42; older ones lack it.
        if (ok)
            RunTool(gsettings, {set, schema, QStringLiteral("picture-uri-dark"), uri});
    }
    if (!ok)
        cause = FormatText(LoadStringText(kDesktopWallpaperFailed), path);
    return ok;
}

bool RunExportCommand(unsigned id, CQuarnDoc& doc, QWidget* parent)
{
    if (id != cmd::FileSave && id != cmd::EditCopy && id != cmd::Wallpaper)
        return false;
    // The commands are enabled only with a display bitmap; a call that comes
    // in anyway has nothing to export.
    if (!doc.HasCurrentBitmap())
        return true;
    if (id == cmd::FileSave)
        RunSave(doc, parent);
    else if (id == cmd::EditCopy)
        RunCopy(doc);
    else
        RunWallpaper(doc, parent);
    return true;
}

}  // namespace quarn
