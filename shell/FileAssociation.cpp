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
#include <algorithm>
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

// The types whose default the registration sets: ours and its aliases.
std::vector<std::string> DefaultTypes()
{
    std::vector<std::string> types{desktop::kMimeType};
    for (const char* alias : desktop::kMimeAliases)
        types.push_back(alias);
    return types;
}

// The record's keys of a type's earlier default; our own type's are the
// keys earlier versions wrote.
QString HadDefaultKey(const std::string& type)
{
    if (type == desktop::kMimeType)
        return QStringLiteral("HadDefault");
    return QStringLiteral("Aliases/") + Q(type).replace(u'/', u'|') + QStringLiteral("/HadDefault");
}

QString PreviousDefaultKey(const std::string& type)
{
    if (type == desktop::kMimeType)
        return QStringLiteral("PreviousDefault");
    return QStringLiteral("Aliases/") + Q(type).replace(u'/', u'|') + QStringLiteral("/PreviousDefault");
}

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
    if (!IsUtf8(path))
        return Shown(path) + ": the program's path is not UTF-8, which a desktop entry cannot name";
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

std::string CFileAssociation::FolderProblem() const
{
    if (m_dirs.dataHome.empty() || m_dirs.dataHome[0] != '/' || m_dirs.configHome.empty() ||
        m_dirs.configHome[0] != '/')
        return "the data and config folders must be absolute";
    // Qt and the desktop's files take names as UTF-8: another name would be
    // read as the name of another folder, and the files would land there.
    for (const std::string* folder : {&m_dirs.dataHome, &m_dirs.configHome})
        if (!IsUtf8(*folder))
            return Shown(*folder) + ": the folder's name is not UTF-8, and the desktop's files cannot name it; "
                                    "set XDG_DATA_HOME and XDG_CONFIG_HOME to folders whose names are";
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
    if (const std::string problem = FolderProblem(); !problem.empty())
        return Fail(problem);
    if (!SaveEarlierFiles())
        return false;

    // The content type asked for ("image/tim") becomes an alias of the x- name
    // that unregistered types take; so do the other spellings in use.
    std::vector<std::string> aliases;
    if (!contentType.empty() && contentType != desktop::kMimeType)
        aliases.push_back(contentType);
    for (const char* alias : desktop::kMimeAliases)
        if (std::find(aliases.begin(), aliases.end(), alias) == aliases.end())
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
    // Only the first registration sees what was there before us; the record
    // says from here on that one began, so that a later attempt does not take
    // our own files for another install's.
    std::unique_ptr<QSettings> record = RecordStore();
    if (record->contains(QStringLiteral("DataHome")))
        return true;
    record->setValue(QStringLiteral("DataHome"), Q(m_dirs.dataHome));
    record->setValue(QStringLiteral("ConfigHome"), Q(m_dirs.configHome));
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
    m_bListWritten = false;
    if (!m_bTypeRegistered)
        return Fail("the file type is not registered");
    // No freedesktop slot shows a verb's text: file managers say "Open with"
    // and the entry's name themselves.
    (void)verb;
    (void)displayText;
    if (const std::string problem = ProgramProblem(); !problem.empty())
        return Fail(problem);
    if (const std::string problem = FolderProblem(); !problem.empty())
        return Fail(problem);
    std::string error;
    const QString entryPath = Q(DataPath("applications/quarn.desktop"));
    if (!WriteOwnFile(entryPath, Bytes(desktop::DesktopEntry(m_programPath, true)), error))
        return Fail(error);

    // The list and what it held before, recorded before it is touched.
    std::unique_ptr<QSettings> record = RecordStore();
    UpgradeRecord(*record);
    const bool recorded = record->contains(QStringLiteral("MimeappsFile"));
    const QString listPath = recorded ? record->value(QStringLiteral("MimeappsFile")).toString() : Q(MimeappsPath());
    const QFileInfo listInfo(listPath);
    if (listInfo.isSymLink() && !listInfo.exists())
        return Fail(S(listPath) + " is a symbolic link to nothing; the default is not written through it");
    if (listInfo.exists() && !listInfo.isFile())
        return Fail(S(listPath) + " is not a regular file");
    QByteArray before;
    bool existed = false;
    if (!ReadWhole(listPath, before, existed))
        return Fail("cannot read " + S(listPath));
    const std::string value = std::string(desktop::kDesktopId) + ";";
    // A new key goes right after the group's header: the last one set comes
    // first, so our own type is set last and leads the aliases.
    std::string after = Text(before);
    const std::vector<std::string> types = DefaultTypes();
    for (auto type = types.rbegin(); type != types.rend(); ++type)
        after = desktop::SetDefault(after, *type, value);
    const QByteArray written = Bytes(after);
    if (!recorded) {
        record->setValue(QStringLiteral("MimeappsFile"), listPath);
        record->setValue(QStringLiteral("HadFile"), existed ? 1 : 0);
        record->setValue(QStringLiteral("HadGroup"), desktop::HasDefaultGroup(Text(before)) ? 1 : 0);
        for (const std::string& type : DefaultTypes()) {
            const desktop::CListValue previous = desktop::FindDefault(Text(before), type);
            record->setValue(HadDefaultKey(type), previous.found ? 1 : 0);
            record->setValue(PreviousDefaultKey(type), Q(previous.value));
        }
        // Only the bytes that change are kept, and only while they are few.
        const CListEdit edit = EditBetween(before, written);
        const bool small = edit.removed.size() + edit.added.size() <= kMaxListEditBytes;
        record->setValue(QStringLiteral("EditAt"), small ? edit.at : 0);
        record->setValue(QStringLiteral("EditRemoved"), small ? edit.removed : QByteArray());
        record->setValue(QStringLiteral("EditAdded"), small ? edit.added : QByteArray());
        record->setValue(QStringLiteral("Exact"), small ? 1 : 0);
    } else if (record->value(QStringLiteral("WrittenDigest")).toByteArray() != Digest(before)) {
        // Changed by someone else since: undo can no longer put back the
        // whole file, only our keys.
        record->setValue(QStringLiteral("Exact"), 0);
    }
    record->setValue(QStringLiteral("WrittenDigest"), Digest(written));
    record->setValue(QStringLiteral("Icon"), m_nIconIndex);
    record->sync();
    if (record->status() != QSettings::NoError)
        return Fail("cannot write the settings store " + S(record->fileName()));
    if (existed && before == written) {
        m_bVerbRegistered = true;
        return true;
    }
    if (!QDir().mkpath(listInfo.absolutePath()))
        return Fail("cannot make the folder " + S(listInfo.absolutePath()));
    if (!WriteWhole(listPath, written, error))
        return Fail(error);
    m_bListWritten = true;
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
    // A first registration that fails takes back what it wrote, so that no
    // half of one is left that nothing shows. Over an earlier registration
    // what was written stays: it is that registration's, renewed in part.
    const bool earlier = RecordStore()->contains(QStringLiteral("DataHome")) ||
                         IsOurEntry(Q(DataPath("applications/quarn.desktop")));
    if (RegisterFileType("tim", "timfile", "TIM イメージ", "image/tim", iconIndex) &&
        RegisterVerb("open", "Quarnで開く(&O)") && NotifyShell())
        return true;
    const std::string why = m_error;
    if (!earlier && FolderProblem().empty() && !Undo(m_bListWritten))
        m_error = why + "; taking back what was written failed too: " + m_error;
    else
        m_error = why;
    return false;
}

bool CFileAssociation::Unregister()
{
    return Undo(true);
}

bool CFileAssociation::Undo(bool list)
{
    m_error.clear();
    if (const std::string problem = FolderProblem(); !problem.empty())
        return Fail(problem);
    std::unique_ptr<QSettings> record = RecordStore();
    UpgradeRecord(*record);
    const bool recorded = record->contains(QStringLiteral("DataHome"));
    if (recorded) {
        // Undo in the folders the registration used.
        m_dirs.dataHome = S(record->value(QStringLiteral("DataHome")).toString());
        m_dirs.configHome = S(record->value(QStringLiteral("ConfigHome"), Q(m_dirs.configHome)).toString());
        if (const std::string problem = FolderProblem(); !problem.empty())
            return Fail(problem);
    }
    // Each step is done as far as it can be; what could not be done is said.
    std::vector<std::string> problems;
    std::string error;

    // 1. The default, where it still names us.
    const QString listPath =
        record->contains(QStringLiteral("MimeappsFile")) ? record->value(QStringLiteral("MimeappsFile")).toString()
                                                         : Q(MimeappsPath());
    bool listDone = true;
    QByteArray now;
    bool exists = false;
    if (!list) {
        exists = false;  // never written: nothing to put back
    } else if (!ReadWhole(listPath, now, exists)) {
        listDone = false;
        problems.push_back("cannot read " + S(listPath) + ", so the default for " + desktop::kMimeType +
                           " may still name " + desktop::kDesktopId + "; remove that line by hand");
    }
    const std::string ours = std::string(desktop::kDesktopId) + ";";
    bool namesUs = false;
    for (const std::string& type : DefaultTypes()) {
        const desktop::CListValue current = desktop::FindDefault(Text(now), type);
        namesUs = namesUs || (current.found && current.value == ours);
    }
    if (listDone && exists && namesUs) {
        const bool hadFile = record->value(QStringLiteral("HadFile"), 1).toInt() != 0;
        QByteArray previous;
        const CListEdit edit{record->value(QStringLiteral("EditAt")).toLongLong(),
                             record->value(QStringLiteral("EditRemoved")).toByteArray(),
                             record->value(QStringLiteral("EditAdded")).toByteArray()};
        if (recorded && record->value(QStringLiteral("Exact"), 0).toInt() != 0 &&
            record->value(QStringLiteral("WrittenDigest")).toByteArray() == Digest(now) &&
            UndoEdit(now, edit, previous)) {
            // Nobody changed the list since: put back every byte it had.
            if (!hadFile) {
                if (!QFile::remove(listPath)) {
                    listDone = false;
                    problems.push_back("cannot remove " + S(listPath));
                }
            } else if (!WriteWhole(listPath, previous, error)) {
                listDone = false;
                problems.push_back(error);
            }
        } else {
            std::string text = Text(now);
            const bool removeGroup = !recorded || record->value(QStringLiteral("HadGroup")).toInt() == 0;
            for (const std::string& type : DefaultTypes()) {
                const desktop::CListValue current = desktop::FindDefault(text, type);
                if (!current.found || current.value != ours)
                    continue;
                if (recorded && record->value(HadDefaultKey(type)).toInt() != 0)
                    text = desktop::SetDefault(text, type, S(record->value(PreviousDefaultKey(type)).toString()));
                else
                    text = desktop::RemoveDefault(text, type, removeGroup);
            }
            if (!WriteWhole(listPath, Bytes(text), error)) {
                listDone = false;
                problems.push_back(error);
            }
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
                    problems.push_back(error);
                continue;
            }
            if (relative == QLatin1String("applications/quarn.desktop") && QFileInfo::exists(path) &&
                !IsOurEntry(path))
                continue;  // another program's since
            const QFileInfo info(path);
            if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
                problems.push_back("cannot remove " + S(path));
        }
    }

    // 3. The databases, without our type unless another install provides it.
    const bool packageRestored = QFileInfo::exists(Q(DataPath("mime/packages/quarn.xml")));
    if (QFileInfo(Q(DataPath("mime"))).isDir() && !UpdateDatabases(packageRestored))
        problems.push_back(m_error);

    // 4. The record: all of it once the list is done; while the list is not,
    // what it needs to undo the default later stays.
    if (listDone) {
        record->remove(QString());
    } else {
        for (const QString& relative : OwnFiles())
            record->remove(SavedKey(relative));
    }
    record->sync();
    if (record->status() != QSettings::NoError)
        problems.push_back("cannot write the settings store " + S(record->fileName()));

    if (problems.empty()) {
        m_error.clear();
        return true;
    }
    std::string text;
    for (const std::string& p : problems)
        text += (text.empty() ? "" : "; ") + p;
    return Fail(text);
}

CAssociationStatus CFileAssociation::Status() const
{
    CAssociationStatus status;
    if (const std::string problem = FolderProblem(); !problem.empty()) {
        status.listProblem = problem;
        return status;
    }
    const QString package = Q(DataPath("mime/packages/quarn.xml"));
    status.entry = IsOurEntry(Q(DataPath("applications/quarn.desktop")));
    status.package = QFileInfo::exists(package);
    for (const CIconFile& icon : IconFiles())
        status.icons += QFileInfo(Q(m_dirs.dataHome) + u'/' + icon.relative).isFile();
    status.iconFiles = static_cast<int>(IconFiles().size());
    status.registered = status.entry && status.package && status.icons == status.iconFiles;
    QFile file(package);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        for (int i = 0; i < AssociationIconCount(); ++i)
            if (text.contains(QByteArray("<icon name=\"") + kIconNames[i] + "\"/>"))
                status.iconIndex = i;
    }
    QByteArray list;
    bool exists = false;
    const std::string listPath = MimeappsPath();
    if (!ReadWhole(Q(listPath), list, exists)) {
        status.listProblem = "cannot read " + listPath;
    } else if (exists) {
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
