// quarn-assoc: the association of TIM files with Quarn from the command line,
// for scripts and for undoing it (the settings page only registers).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/File.h"
#include "platform/Integer.h"
#include "shell/FileAssociation.h"

namespace {

constexpr const char* kUsage =
    "usage: quarn-assoc register [--icon N] [--program PATH]\n"
    "       quarn-assoc unregister\n"
    "       quarn-assoc status\n"
    "Makes Quarn the program that opens TIM files for this user (register), or\n"
    "puts back what opened them before (unregister). The files go below\n"
    "$XDG_DATA_HOME and $XDG_CONFIG_HOME (~/.local/share and ~/.config).\n"
    "  --icon N        the icon of TIM files: 0 the program, 1 or 2 a document (default 1)\n"
    "  --program PATH  the program to register (default: quarn beside quarn-assoc)\n"
    "Exit status 0 on success, 1 when it failed (the reason on stderr), 2 for a usage error.\n";

// Prints the problem and the help on stderr, and returns the exit status so that main can return
// the call directly.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "quarn-assoc: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// The upper limit follows the icon count, as does the message main prints when this fails.
bool ParseIcon(const std::string& text, int& icon)
{
    return quarn::ParseIntegerIn(text, 0, quarn::AssociationIconCount() - 1, icon);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Taken after the application object is made, since Qt may remove arguments it recognises from
    // argc and argv. The program's own name is left out, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string& command = args[0];
    // The default the usage text states; the two must change together.
    int icon = 1;
    std::string program;
    // Options count only after register and only with a value following, which ++i consumes. An
    // --icon in last place, or anything after unregister or status, ends up as an unknown
    // argument. A mistyped command is noticed only after this loop, so extra arguments are
    // reported before it.
    for (size_t i = 1; i < args.size(); ++i) {
        if (command == "register" && args[i] == "--icon" && i + 1 < args.size()) {
            if (!ParseIcon(args[++i], icon))
                return Usage("--icon takes 0 to " + std::to_string(quarn::AssociationIconCount() - 1));
        } else if (command == "register" && args[i] == "--program" && i + 1 < args.size()) {
            // Kept as bytes: a name that is not UTF-8 is refused by name, not changed.
            program = std::filesystem::absolute(args[++i]).lexically_normal().string();
        } else {
            return Usage("unknown argument '" + args[i] + "'");
        }
    }
    if (program.empty()) {
        const std::string self = quarn::OwnExecutablePath();
        // When the tool cannot find its own path the program stays empty and goes to the
        // association like that, instead of becoming a bare relative name.
        program = self.empty() ? std::string() : (std::filesystem::path(self).parent_path() / "quarn").string();
    }

    quarn::CFileAssociation association(quarn::CXdgDirs::FromEnvironment(), program);
    if (command == "register") {
        if (!association.Register(icon)) {
            std::fprintf(stderr, "quarn-assoc: registering failed: %s\n", association.ErrorText().c_str());
            return 1;
        }
        return 0;
    }
    if (command == "unregister") {
        if (!association.Unregister()) {
            std::fprintf(stderr, "quarn-assoc: unregistering failed: %s\n", association.ErrorText().c_str());
            return 1;
        }
        return 0;
    }
    if (command == "status") {
        const quarn::CAssociationStatus status = association.Status();
        // True when at least one piece is in place, which separates a partial registration from
        // none. The details below are printed only for the partial case.
        const bool some = status.entry || status.package || status.icons > 0;
        std::printf("registered: %s\n", status.registered ? "yes" : some ? "partly" : "no");
        if (some && !status.registered)
            std::printf("  desktop entry: %s\n  MIME package: %s\n  icons: %d of %d\n", status.entry ? "yes" : "no",
                        status.package ? "yes" : "no", status.icons, status.iconFiles);
        std::printf("icon: %d\n", status.iconIndex);
        // With a problem in the list the default cannot be told, so the reason is printed in place
        // of yes or no.
        if (status.listProblem.empty())
            std::printf("default: %s\n", status.isDefault ? "yes" : "no");
        else
            std::printf("default: unknown (%s)\n", status.listProblem.c_str());
        // Status succeeds whatever it found; a script has to read the output to learn whether
        // Quarn is registered.
        return 0;
    }
    return Usage("unknown command '" + command + "'");
}
