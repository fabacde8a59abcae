#include "shell/FileAssociation.h"

#include <cstdlib>
#include <utility>

#include "shell/AssocIcons.h"

namespace quarn {
namespace {

constexpr const char* kIconNames[] = {"quarn", "quarn-tim-document-1", "quarn-tim-document-2"};

std::function<std::unique_ptr<CFileAssociation>()>& Factory()
{
    static std::function<std::unique_ptr<CFileAssociation>()> factory;
    return factory;
}

std::string HomeFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + fallback;
}

}  // namespace

CXdgDirs CXdgDirs::FromEnvironment()
{
    CXdgDirs dirs;
    dirs.dataHome = HomeFolder("XDG_DATA_HOME", "/.local/share");
    dirs.configHome = HomeFolder("XDG_CONFIG_HOME", "/.config");
    return dirs;
}

std::unique_ptr<ICommandRunner> MakeProcessRunner() { return nullptr; }

CFileAssociation::CFileAssociation(CXdgDirs dirs, std::string programPath, std::unique_ptr<ICommandRunner> runner)
    : m_dirs(std::move(dirs)), m_programPath(std::move(programPath)), m_runner(std::move(runner))
{
}

CFileAssociation::~CFileAssociation() = default;

bool CFileAssociation::Fail(std::string why)
{
    m_error = std::move(why);
    return false;
}

bool CFileAssociation::RegisterFileType(const std::string&, const std::string&, const std::string&,
                                        const std::string&, int)
{
    return Fail("not built yet");
}

bool CFileAssociation::RegisterVerb(const std::string&, const std::string&) { return Fail("not built yet"); }
bool CFileAssociation::NotifyShell() { return Fail("not built yet"); }
bool CFileAssociation::UpdateDatabases(bool) { return Fail("not built yet"); }
bool CFileAssociation::Register(int) { return Fail("not built yet"); }
bool CFileAssociation::Unregister() { return Fail("not built yet"); }
CAssociationStatus CFileAssociation::Status() const { return {}; }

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

int AssociationIconCount() { return static_cast<int>(std::size(kIconNames)); }

std::string AssociationIconName(int index)
{
    return index >= 0 && index < AssociationIconCount() ? kIconNames[index] : std::string();
}

QImage AssociationIconImage(int index, int size)
{
    if (index < 0 || index >= AssociationIconCount() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace quarn
