// The texts of the freedesktop files the association writes, and the
// line-by-line editing of mimeapps.list. Plain functions on strings.
#pragma once

#include <string>
#include <vector>

namespace quarn::desktop {

inline constexpr const char* kMimeType = "image/x-tim";
// Disc images Quarn reads too (cue sheets, CD images, CHD), as
// shared-mime-info names them: offered in "Open with", never made the default.
inline constexpr const char* kDiscMimeTypes = "application/x-cue;application/x-cd-image;application/x-mame-chd;";
inline constexpr const char* kDesktopId = "quarn.desktop";
// The other names TIM files go by (file(1) says image/x-sony-tim): aliases in
// the package, and named in the entry and the default as well, because some
// desktops' tools look a file's type up without resolving aliases.
inline constexpr const char* kMimeAliases[] = {"image/tim", "image/x-sony-tim"};
inline constexpr const char* kDefaultGroup = "[Default Applications]";
// Marks a desktop entry as written by a registration, so that undoing it
// removes only what it wrote.
inline constexpr const char* kRegisteredKey = "X-Quarn-Registered";

// Empty when path may be written into a desktop entry's Exec key, otherwise
// why not: it must be absolute and free of '%' (a field code to the desktop)
// and of control characters. Whether it names a program is not looked at.
std::string ProgramPathProblem(const std::string& path);

// A value as the desktop-entry string rules write it: '\' doubled (the other
// escapes are for characters a program path may not hold).
std::string StringValue(const std::string& text);
// The program path as one Exec argument: in double quotes with '"', '`', '$'
// and '\' escaped by '\', then written as a string value.
std::string ExecArgument(const std::string& path);

// The desktop entry that opens TIM files with the program; registered marks
// it as a per-user registration's.
std::string DesktopEntry(const std::string& programPath, bool registered);

// The shared-mime-info package: image/x-tim with the description, the given
// aliases, the icon, the glob of the extension and the header's magic.
std::string MimePackage(const std::string& description, const std::vector<std::string>& aliases,
                        const std::string& iconName, const std::string& extension);

// mimeapps.list, edited as lines: everything but the one key keeps its bytes.
struct CListValue {
    bool found = false;
    std::string value;  // the raw text after '='
};
CListValue FindDefault(const std::string& list, const std::string& key);
// Sets key in [Default Applications], replacing its value in place, or adding
// the key after the group's header, or the group at the end of the text.
std::string SetDefault(const std::string& list, const std::string& key, const std::string& value);
// Removes the key's line; removeEmptyGroup also removes the group's header
// when no key is left in it.
std::string RemoveDefault(const std::string& list, const std::string& key, bool removeEmptyGroup);
bool HasDefaultGroup(const std::string& list);

}  // namespace quarn::desktop
