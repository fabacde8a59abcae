#include "shell/FileAssociation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/File.h"
#include "shell/DesktopFiles.h"
#include "shell/IconFiles.h"
#include "shell/UndoRecord.h"
#include "shell/XdgFolders.h"
#include "ui/ProcessRunner.h"

namespace quarn {
namespace {

using namespace assoc;

constexpr const char* kDeletedSuffix = " (deleted)";

std::function<std::unique_ptr<CFileAssociation>()>& Factory()
{
    static std::function<std::unique_ptr<CFileAssociation>()> factory;
    return factory;
}

class CProcessRunner : public ICommandRunner {
public:
    Result Run(const std::string& program, const std::vector<std::string>& args, std::string* output) override
    {
        CToolRun run;
        run.program = program;
        run.args = args;
        run.timeoutMs = 10000;
        run.mergeErrorOutput = true;
        return RunToolAndWait(run, output);
    }
};

bool IsOurEntry(const QString& path)
{
    return FileHasLine(path, QByteArray(desktop::kRegisteredKey) + "=true");
}

}  // namespace

std::unique_ptr<ICommandRunner> MakeProcessRunner() { return std::make_unique<CProcessRunner>(); }

// --- the association ---------------------------------------------------------

CFileAssociation::CFileAssociation(CXdgDirs dirs, std::string programPath, std::unique_ptr<ICommandRunner> runner)
    : m_dirs(std::move(dirs)), m_programPath(std::move(programPath)), m_runner(std::move(runner))
{
    if (m_programPath.empty())
        m_programPath = OwnExecutablePath();
    if (!m_runner)
        m_runner = MakeProcessRunner();
}

CFileAssociation::~CFileAssociation() = default;

bool CFileAssociation::Fail(std::string why)
{
    m_error = std::move(why);
    return false;
}

std::string CFileAssociation::ProgramProblem() const
{
    const std::string& path = m_programPath;
    if (path.empty())
        return "the program's own path is not known";
    if (path.ends_with(kDeletedSuffix))
        return path + ": the program file was removed or replaced while it runs";
    std::string problem = desktop::ProgramPathProblem(path);
    if (!problem.empty())
        return path + ": " + problem;
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return path + ": no such program file";
    if (access(path.c_str(), X_OK) != 0)
        return path + ": the file is not executable";
    return {};
}

std::string CFileAssociation::DataPath(const char* relative) const
{
    return m_dirs.dataHome + "/" + relative;
}

std::string CFileAssociation::MimeappsPath() const
{
    // A desktop's own list that already names a default for our type is read
    // before the common one, so that is the one to change.
    for (const std::string& name : m_dirs.desktops) {
        const std::string path = m_dirs.configHome + "/" + name + "-mimeapps.list";
        QByteArray bytes;
        bool exists = false;
        if (ReadWhole(Q(path), bytes, exists) && exists && desktop::FindDefault(Text(bytes), desktop::kMimeType).found)
            return path;
    }
    return m_dirs.configHome + "/mimeapps.list";
}

bool CFileAssociation::RegisterFileType(const std::string& ext, const std::string& typeName,
                                        const std::string& description, const std::string& contentType,
                                        int iconIndex)
{
    m_error.clear();
    m_bTypeRegistered = false;
    if (const std::string problem = ProgramProblem(); !problem.empty())
        return Fail(problem);
    if (iconIndex < 0 || iconIndex >= AssociationIconCount())
        return Fail("icon " + std::to_string(iconIndex) + " does not exist (0 to " +
                    std::to_string(AssociationIconCount() - 1) + ")");
    if (ext.empty() || ext.find_first_of("/*?[]\\\"<>&") != std::string::npos)
        return Fail("the extension '" + ext + "' cannot be a file name pattern");
    if (m_dirs.dataHome.empty() || m_dirs.dataHome[0] != '/' || m_dirs.configHome.empty() ||
        m_dirs.configHome[0] != '/')
        return Fail("the data and config folders must be absolute");
    if (!SaveEarlierFiles())
        return false;

    // The content type asked for ("image/tim") becomes an alias of the x- name
    // that unregistered types take; so does the other spelling in use.
    std::vector<std::string> aliases;
    for (const std::string& alias : {contentType, std::string("image/x-sony-tim")})
        if (!alias.empty() && alias != desktop::kMimeType)
            aliases.push_back(alias);
    const std::string package = desktop::MimePackage(description, aliases, kIconNames[iconIndex], ext);
    std::string error;
    if (!WriteOwnFile(Q(DataPath("mime/packages/quarn.xml")), Bytes(package), error))
        return Fail(error);
    for (const CIconFile& icon : IconFiles()) {
        const QByteArray png = IconPng(icon.index, icon.size);
        if (png.isEmpty())
            return Fail("the PNG encoder failed for " + S(icon.relative));
        if (!WriteOwnFile(Q(m_dirs.dataHome) + u'/' + icon.relative, png, error))
            return Fail(error);
    }
    m_strExt = ext;
    m_strTypeName = typeName;
    m_strDescription = description;
    m_strContentType = contentType;
    m_nIconIndex = iconIndex;
    m_bTypeRegistered = true;
    return true;
}

bool CFileAssociation::SaveEarlierFiles()
{
    // Only the first registration sees what was there before us.
    std::unique_ptr<QSettings> record = RecordStore();
    if (record->contains(QStringLiteral("DataHome")))
        return true;
    for (const QString& relative : OwnFiles()) {
        const QString path = Q(m_dirs.dataHome) + u'/' + relative;
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile() || info.isSymLink())
            continue;
        if (relative.endsWith(QLatin1String(".desktop")) && IsOurEntry(path))
            continue;
        QByteArray bytes;
        bool exists = false;
        if (!ReadWhole(path, bytes, exists))
            return Fail("cannot read " + S(path));
        record->setValue(SavedKey(relative), bytes);
    }
    record->sync();
    if (record->status() != QSettings::NoError)
        return Fail("cannot write the settings store " + S(record->fileName()));
    return true;
}

bool CFileAssociation::RegisterVerb(const std::string& verb, const std::string& displayText)
{
    m_error.clear();
    m_bVerbRegistered = false;
    if (!m_bTypeRegistered)
        return Fail("the file type is not registered");
    // No freedesktop slot shows a verb's text: file managers say "Open with"
    // and the entry's name themselves.
    (void)verb;
    (void)displayText;
    if (const std::string problem = ProgramProblem(); !problem.empty())
        return Fail(problem);
    std::string error;
    const QString entryPath = Q(DataPath("applications/quarn.desktop"));
    if (!WriteOwnFile(entryPath, Bytes(desktop::DesktopEntry(m_programPath, true)), error))
        return Fail(error);

    // The list and what it held before, recorded before it is touched.
    std::unique_ptr<QSettings> record = RecordStore();
    const bool recorded = record->contains(QStringLiteral("MimeappsFile"));
    const QString listPath = recorded ? record->value(QStringLiteral("MimeappsFile")).toString() : Q(MimeappsPath());
    if (QFileInfo(listPath).exists() && !QFileInfo(listPath).isFile())
        return Fail(S(listPath) + " is not a regular file");
    QByteArray before;
    bool existed = false;
    if (!ReadWhole(listPath, before, existed))
        return Fail("cannot read " + S(listPath));
    const std::string value = std::string(desktop::kDesktopId) + ";";
    const std::string after = desktop::SetDefault(Text(before), desktop::kMimeType, value);
    if (!recorded) {
        const desktop::CListValue previous = desktop::FindDefault(Text(before), desktop::kMimeType);
        record->setValue(QStringLiteral("DataHome"), Q(m_dirs.dataHome));
        record->setValue(QStringLiteral("ConfigHome"), Q(m_dirs.configHome));
        record->setValue(QStringLiteral("MimeappsFile"), listPath);
        record->setValue(QStringLiteral("HadFile"), existed ? 1 : 0);
        record->setValue(QStringLiteral("HadGroup"), desktop::HasDefaultGroup(Text(before)) ? 1 : 0);
        record->setValue(QStringLiteral("HadDefault"), previous.found ? 1 : 0);
        record->setValue(QStringLiteral("PreviousDefault"), Q(previous.value));
        record->setValue(QStringLiteral("Previous"), before);
        record->setValue(QStringLiteral("Exact"), 1);
    } else if (record->value(QStringLiteral("Written")).toByteArray() != before) {
        // Changed by someone else since: undo can no longer put back the
        // whole file, only our key.
        record->setValue(QStringLiteral("Exact"), 0);
    }
    record->setValue(QStringLiteral("Written"), Bytes(after));
    record->setValue(QStringLiteral("Icon"), m_nIconIndex);
    record->sync();
    if (record->status() != QSettings::NoError)
        return Fail("cannot write the settings store " + S(record->fileName()));
    if (existed && Text(before) == after) {
        m_bVerbRegistered = true;
        return true;
    }
    if (!QDir().mkpath(QFileInfo(listPath).absolutePath()))
        return Fail("cannot make the folder " + S(QFileInfo(listPath).absolutePath()));
    if (!WriteWhole(listPath, Bytes(after), error))
        return Fail(error);
    m_bVerbRegistered = true;
    return true;
}

bool CFileAssociation::NotifyShell()
{
    m_error.clear();
    return UpdateDatabases(true);
}

bool CFileAssociation::UpdateDatabases(bool expectType)
{
    const QString mime = Q(DataPath("mime"));
    QDir().mkpath(mime + QStringLiteral("/packages"));
    std::string output;
    switch (m_runner->Run("update-mime-database", {S(mime)}, &output)) {
    case ICommandRunner::Result::Missing:
        return Fail("update-mime-database is not installed (package shared-mime-info)");
    case ICommandRunner::Result::Failed:
        return Fail("update-mime-database " + S(mime) + " failed: " + output);
    case ICommandRunner::Result::Ok: break;
    }
    // It exits 0 even when it could not read a package: the database itself tells.
    const bool listed = FileHasLine(mime + QStringLiteral("/types"), desktop::kMimeType);
    if (expectType && !listed)
        return Fail("update-mime-database left image/x-tim out of the MIME database: " + output);
    if (!expectType && listed)
        return Fail("update-mime-database left image/x-tim in the MIME database: " + output);

    const QString applications = Q(DataPath("applications"));
    if (QFileInfo(applications).isDir()) {
        output.clear();
        if (m_runner->Run("update-desktop-database", {S(applications)}, &output) == ICommandRunner::Result::Failed)
            return Fail("update-desktop-database " + S(applications) + " failed: " + output);
    }

    // Icon themes notice a new mtime of the theme's folder; a cache, where one
    // was made, has to be made again.
    const QString hicolor = Q(DataPath("icons/hicolor"));
    if (QFileInfo(hicolor).isDir()) {
        QFile folder(hicolor);
        if (folder.open(QIODevice::ReadOnly))
            folder.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        if (QFileInfo::exists(hicolor + QStringLiteral("/icon-theme.cache")))
            m_runner->Run("gtk-update-icon-cache", {"-f", "-t", "-q", S(hicolor)}, nullptr);
    }
    return true;
}

bool CFileAssociation::Register(int iconIndex)
{
    return RegisterFileType("tim", "timfile", "TIM イメージ", "image/tim", iconIndex) &&
           RegisterVerb("open", "Quarnで開く(&O)") && NotifyShell();
}

bool CFileAssociation::Unregister()
{
    m_error.clear();
    std::unique_ptr<QSettings> record = RecordStore();
    const bool recorded = record->contains(QStringLiteral("DataHome"));
    if (recorded) {
        // Undo in the folders the registration used.
        m_dirs.dataHome = S(record->value(QStringLiteral("DataHome")).toString());
        m_dirs.configHome = S(record->value(QStringLiteral("ConfigHome"), Q(m_dirs.configHome)).toString());
    }
    std::string error;

    // 1. The default, where it still names us.
    const QString listPath =
        record->contains(QStringLiteral("MimeappsFile")) ? record->value(QStringLiteral("MimeappsFile")).toString()
                                                         : Q(MimeappsPath());
    QByteArray now;
    bool exists = false;
    if (!ReadWhole(listPath, now, exists))
        return Fail("cannot read " + S(listPath));
    const std::string ours = std::string(desktop::kDesktopId) + ";";
    const desktop::CListValue current = desktop::FindDefault(Text(now), desktop::kMimeType);
    if (exists && current.found && current.value == ours) {
        const bool hadFile = record->value(QStringLiteral("HadFile"), 1).toInt() != 0;
        if (recorded && record->value(QStringLiteral("Exact"), 0).toInt() != 0 &&
            record->value(QStringLiteral("Written")).toByteArray() == now) {
            // Nobody changed the list since: put back every byte it had.
            if (!hadFile) {
                if (!QFile::remove(listPath))
                    return Fail("cannot remove " + S(listPath));
            } else if (!WriteWhole(listPath, record->value(QStringLiteral("Previous")).toByteArray(), error)) {
                return Fail(error);
            }
        } else {
            std::string text;
            if (recorded && record->value(QStringLiteral("HadDefault")).toInt() != 0)
                text = desktop::SetDefault(Text(now), desktop::kMimeType,
                                           S(record->value(QStringLiteral("PreviousDefault")).toString()));
            else
                text = desktop::RemoveDefault(Text(now), desktop::kMimeType,
                                              !recorded || record->value(QStringLiteral("HadGroup")).toInt() == 0);
            if (!WriteWhole(listPath, Bytes(text), error))
                return Fail(error);
        }
    }

    // 2. Our files, or what another install had put there before us. Without
    // a record only an entry that says it is ours tells us the rest is too.
    const QString entry = Q(DataPath("applications/quarn.desktop"));
    if (recorded || IsOurEntry(entry)) {
        for (const QString& relative : OwnFiles()) {
            const QString path = Q(m_dirs.dataHome) + u'/' + relative;
            const QString key = SavedKey(relative);
            if (recorded && record->contains(key)) {
                if (!WriteOwnFile(path, record->value(key).toByteArray(), error))
                    return Fail(error);
                continue;
            }
            if (relative == QLatin1String("applications/quarn.desktop") && !IsOurEntry(path))
                continue;  // another program's since
            const QFileInfo info(path);
            if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
                return Fail("cannot remove " + S(path));
        }
    }

    // 3. The databases, without our type unless another install provides it.
    const bool packageRestored = QFileInfo::exists(Q(DataPath("mime/packages/quarn.xml")));
    if (QFileInfo(Q(DataPath("mime"))).isDir() && !UpdateDatabases(packageRestored))
        return false;

    // 4. The record.
    record->remove(QString());
    record->sync();
    if (record->status() != QSettings::NoError)
        return Fail("cannot write the settings store " + S(record->fileName()));
    return true;
}

CAssociationStatus CFileAssociation::Status() const
{
    CAssociationStatus status;
    const QString package = Q(DataPath("mime/packages/quarn.xml"));
    status.registered = IsOurEntry(Q(DataPath("applications/quarn.desktop"))) && QFileInfo::exists(package);
    QFile file(package);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        for (int i = 0; i < AssociationIconCount(); ++i)
            if (text.contains(QByteArray("<icon name=\"") + kIconNames[i] + "\"/>"))
                status.iconIndex = i;
    }
    QByteArray list;
    bool exists = false;
    if (ReadWhole(Q(MimeappsPath()), list, exists) && exists) {
        const desktop::CListValue value = desktop::FindDefault(Text(list), desktop::kMimeType);
        status.isDefault = value.found && QString::fromStdString(value.value).trimmed().startsWith(
                                              QLatin1String(desktop::kDesktopId));
    }
    return status;
}

// --- the rest ------------------------------------------------------------------

std::unique_ptr<CFileAssociation> MakeFileAssociation()
{
    if (Factory())
        return Factory()();
    return std::make_unique<CFileAssociation>();
}

void SetFileAssociationFactory(std::function<std::unique_ptr<CFileAssociation>()> factory)
{
    Factory() = std::move(factory);
}

}  // namespace quarn
