// Registers Quarn as the program that opens TIM files, the freedesktop way and
// per user: a shared-mime-info package for image/x-tim, a desktop entry, icons
// in the user's hicolor theme and the default in mimeapps.list, then the
// desktop's update tools. Nothing needs root, and every folder comes from
// CXdgDirs, so tests work in temporary folders.
//
// Every file is written whole beside its final name and renamed over it;
// mimeapps.list is edited line by line and keeps every byte but our key.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/XdgFolders.h"
#include "ui/ProcessRunner.h"

namespace quarn {

// Runs the desktop's update tools (update-mime-database and friends).
class ICommandRunner {
public:
    using Result = ToolResult;
    virtual ~ICommandRunner() = default;
    // Runs program with args directly (no shell); output gets what it printed.
    virtual Result Run(const std::string& program, const std::vector<std::string>& args, std::string* output) = 0;
};

// The runner of the real tools, with a 10 s limit.
std::unique_ptr<ICommandRunner> MakeProcessRunner();

// What the user's folders say about our association.
struct CAssociationStatus {
    bool registered = false;  // our desktop entry, MIME package and every icon are in place
    bool entry = false;       // our desktop entry (one that says it is a registration's)
    bool package = false;     // the MIME package
    int icons = 0;            // icon files in place, of iconFiles
    int iconFiles = 0;
    int iconIndex = -1;       // the icon the MIME package names, -1 when unknown
    bool isDefault = false;   // mimeapps.list names quarn.desktop for image/x-tim
    std::string listProblem;  // why the default is not known (the list unreadable), else empty
};

class CFileAssociation {
public:
    // programPath empty: this process's own executable. runner null: the real tools.
    explicit CFileAssociation(CXdgDirs dirs = CXdgDirs::FromEnvironment(), std::string programPath = {},
                              std::unique_ptr<ICommandRunner> runner = nullptr);
    virtual ~CFileAssociation();
    CFileAssociation(const CFileAssociation&) = delete;
    CFileAssociation& operator=(const CFileAssociation&) = delete;

    // The three steps, in this order on one object. RegisterFileType writes the
    // MIME package (description, content type and its aliases, the glob of ext,
    // the chosen icon) and the icons; RegisterVerb writes the desktop entry and
    // makes it the default; NotifyShell runs the update tools and checks that
    // the MIME database took our type. Each is true only when all of it was
    // done; on false ErrorText() tells why and what was written stays.
    bool RegisterFileType(const std::string& ext, const std::string& typeName, const std::string& description,
                          const std::string& contentType, int iconIndex);
    bool RegisterVerb(const std::string& verb, const std::string& displayText);
    bool NotifyShell();

    // The three steps with Quarn's own values and the given icon. A first
    // registration that fails removes what it wrote.
    bool Register(int iconIndex);
    // Restores the default the user had before the first registration (unless
    // they chose another since), removes our files and updates the databases.
    // True also when nothing was registered. Every part is done that can be:
    // a list that cannot be read keeps our default (ErrorText says so) but
    // our files still go.
    bool Unregister();
    CAssociationStatus Status() const;

    // Why the last step failed, in English for logs and stderr; empty after success.
    const std::string& ErrorText() const { return m_error; }

    const CXdgDirs& Dirs() const { return m_dirs; }
    const std::string& ProgramPath() const { return m_programPath; }

private:
    bool Fail(std::string why);
    // Empty when the program path can be registered, otherwise why not.
    std::string ProgramProblem() const;
    // Empty when the folders can be written to by name, otherwise why not.
    std::string FolderProblem() const;
    std::string DataPath(const char* relative) const;
    std::string MimeappsPath() const;
    bool SaveEarlierFiles();
    // Unregister; without list, mimeapps.list is left as it is.
    bool Undo(bool list);
    bool UpdateDatabases(bool expectType);

    CXdgDirs m_dirs;
    std::string m_programPath;
    std::unique_ptr<ICommandRunner> m_runner;
    std::string m_error;

    // Filled by RegisterFileType when it succeeds.
    std::string m_strExt;
    std::string m_strTypeName;
    std::string m_strDescription;
    std::string m_strContentType;
    int m_nIconIndex = -1;
    bool m_bTypeRegistered = false;
    bool m_bVerbRegistered = false;
    bool m_bListWritten = false;  // RegisterVerb changed mimeapps.list
};

// The association the window's settings page drives. Tests put a factory of
// their own in place (temporary folders, a fake runner); an empty one restores
// the default, CFileAssociation() on the environment.
std::unique_ptr<CFileAssociation> MakeFileAssociation();
void SetFileAssociationFactory(std::function<std::unique_ptr<CFileAssociation>()> factory);

// Writes the icons' PNG files below folder as an icon theme's data folder
// holds them: icons/hicolor/<n>x<n>/{apps,mimetypes}/<name>.png.
bool WriteAssociationIcons(const std::string& folder, std::string& error);

// The icons a user can choose from, in the order of the settings page's list:
// 0 the program, 1 and 2 TIM documents.
int AssociationIconCount();
// The icon's name in the icon theme ("quarn", "quarn-tim-document-1", ...).
std::string AssociationIconName(int index);

}  // namespace quarn
