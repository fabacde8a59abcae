/*
 * Builds the desktop entry and MIME package texts and edits the default-application list, working
 * purely on strings and leaving file access to the caller. The list functions split the text with
 * Lines, find the group and key with Locate, change single lines and put the text together again
 * with Join. Because lines keep their own ends, untouched ones come back byte for byte.
 * ProgramPathProblem belongs before DesktopEntry, which writes the path without checking it.
 */
#include "shell/DesktopFiles.h"

#include <cstddef>
#include <cstdint>

#include "platform/Utf8.h"

namespace quarn::desktop {
namespace {

// The text split into lines that keep their line ends; the last line has none
// when the text does not end with one.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

// The inverse of Lines: no separator is added, since the lines still hold their ends.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// The line without its end. Stripping '\r' as well lets CRLF text compare equal to the same text
// with plain newlines.
std::string Body(const std::string& line)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return line.substr(0, end);
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last + 1 - first);
}

bool IsGroupHeader(const std::string& line) { return Trim(Body(line)).starts_with('['); }
bool IsDefaultHeader(const std::string& line) { return Trim(Body(line)) == kDefaultGroup; }

// The key of a "key=value" line, or empty for comments, blanks and headers.
std::string KeyOf(const std::string& line)
{
    const std::string body = Body(line);
    const std::string trimmed = Trim(body);
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == '[')
        return {};
    const size_t eq = body.find('=');
    // The '=' may have blanks before it: "image/x-tim = a.desktop" gives "image/x-tim". A line
    // with no '=' counts as having no key.
    return eq == std::string::npos ? std::string() : Trim(body.substr(0, eq));
}

// Index of the [Default Applications] header and of our key's line in it (or npos).
void Locate(const std::vector<std::string>& lines, const std::string& key, size_t& header, size_t& entry,
            size_t& groupEnd)
{
    header = entry = std::string::npos;
    // Without a following header the group runs to the end of the text. When the default group is
    // missing, header and entry both stay npos.
    groupEnd = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (header == std::string::npos) {
            if (IsDefaultHeader(lines[i]))
                header = i;
            continue;
        }
        // The next header ends the search, so the same key under another group, such as added
        // associations, is not mistaken for a default.
        if (IsGroupHeader(lines[i])) {
            groupEnd = i;
            return;
        }
        // The first matching line is the one recorded. The key must not be empty, because KeyOf
        // returns an empty string for comments and blank lines too.
        if (entry == std::string::npos && KeyOf(lines[i]) == key)
            entry = i;
    }
}

// What Body cut off: "\n", "\r\n", or nothing for an unterminated last line.
std::string LineEnd(const std::string& line)
{
    const std::string body = Body(line);
    return line.substr(body.size());
}

// Escapes character by character into a new string, so the '&' of an entity just written is not
// escaped again. The double quote is covered because MimePackage also puts these texts into
// attributes.
std::string XmlText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool IsUtf8(const std::string& text)
{
    // Utf8CharAt's result is used as the step to the next character, and 0 as a refusal; returning
    // at 0 also keeps the loop from standing still.
    for (size_t i = 0, n = 0; i < text.size(); i += n)
        if ((n = Utf8CharAt(text, i)) == 0)
            return false;
    return true;
}

}  // namespace

std::string ProgramPathProblem(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return "the program path is not absolute";
    if (path.find('%') != std::string::npos)
        return "the program path holds '%', which a desktop entry cannot pass on";
    // The bytes are read as unsigned: where char is signed, the bytes of non-ASCII UTF-8
    // characters would be negative and count as control characters.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F)
            return "the program path holds a control character";
    if (!IsUtf8(path))
        return "the program path is not UTF-8, which a desktop entry must be";
    return {};
}

std::string StringValue(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string ExecArgument(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // Two layers of escaping, undone in reverse by the reader: first the string value, then the
    // quoted argument. /opt/a$b becomes "/opt/a\$b" and is written as "/opt/a\\$b"; a single
    // backslash in the path ends up as four.
    return StringValue(quoted);
}

std::string DesktopEntry(const std::string& programPath, bool registered)
{
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Quarn\n"
                       "Icon=quarn\n";
    // The field code stands outside the quotes, where the desktop replaces it with the list of
    // files. TryExec holds a bare path and not a command line, so it gets the string escaping
    // without the quoting.
    text += "Exec=" + ExecArgument(programPath) + " %F\n";
    text += "TryExec=" + StringValue(programPath) + "\n";
    text += std::string("MimeType=") + kMimeType + ";";
    for (const char* alias : kMimeAliases)
        text += std::string(alias) + ";";
    // The constant already ends with ';', so just the line end is added.
    text += std::string(kDiscMimeTypes) + "\n";
    text += "Terminal=false\n"
            "Categories=Graphics;Viewer;\n";
    if (registered)
        text += std::string(kRegisteredKey) + "=true\n";
    return text;
}

std::string MimePackage(const std::string& description, const std::vector<std::string>& aliases,
                        const std::string& iconName, const std::string& extension)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += std::string("  <mime-type type=\"") + kMimeType + "\">\n";
    text += "    <comment>" + XmlText(description) + "</comment>\n";
    text += "    <comment xml:lang=\"ja\">" + XmlText(description) + "</comment>\n";
    for (const std::string& alias : aliases)
        text += "    <alias type=\"" + XmlText(alias) + "\"/>\n";
    text += "    <icon name=\"" + XmlText(iconName) + "\"/>\n";
    text += "    <generic-icon name=\"image-x-generic\"/>\n";
    // The extension is expected without its dot, which the pattern supplies.
    text += "    <glob pattern=\"*." + XmlText(extension) + "\"/>\n";
    // The header test's first eight bytes: the identifier, then one of the
    // four flag words. Below the default priority, so any other format's
    // magic wins; a file's name decides first anyway.
    text += "    <magic priority=\"30\">\n"
            "      <match type=\"little32\" offset=\"0\" value=\"0x10\">\n"
            "        <match type=\"little32\" offset=\"4\" value=\"0x8\"/>\n"
            "        <match type=\"little32\" offset=\"4\" value=\"0x9\"/>\n"
            "        <match type=\"little32\" offset=\"4\" value=\"0x2\"/>\n"
            "        <match type=\"little32\" offset=\"4\" value=\"0x3\"/>\n"
            "      </match>\n"
            "    </magic>\n"
            "  </mime-type>\n"
            "</mime-info>\n";
    return text;
}

CListValue FindDefault(const std::string& list, const std::string& key)
{
    const std::vector<std::string> lines = Lines(list);
    size_t header, entry, groupEnd;
    Locate(lines, key, header, entry, groupEnd);
    CListValue found;
    if (entry == std::string::npos)
        return found;
    const std::string body = Body(lines[entry]);
    found.found = true;
    // Blanks after the '=' are kept, so "key= a.desktop" gives " a.desktop".
    found.value = body.substr(body.find('=') + 1);
    return found;
}

std::string SetDefault(const std::string& list, const std::string& key, const std::string& value)
{
    std::vector<std::string> lines = Lines(list);
    size_t header, entry, groupEnd;
    Locate(lines, key, header, entry, groupEnd);
    if (entry != std::string::npos) {
        const std::string& line = lines[entry];
        const std::string body = Body(line);
        // Keeps the key as written, with any blanks before the '=', and the line's own end; what
        // stood after the '=' is replaced whole.
        lines[entry] = body.substr(0, body.find('=') + 1) + value + LineEnd(line);
        return Join(lines);
    }
    if (header != std::string::npos) {
        // A header that is the unterminated last line needs a newline first, or the new key would
        // be glued onto it.
        if (LineEnd(lines[header]).empty())
            lines[header] += '\n';
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header) + 1, key + "=" + value + "\n");
        return Join(lines);
    }
    // No default group yet: it goes at the end, after closing an unterminated last line so that
    // the header starts a line of its own.
    std::string text = list;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text + kDefaultGroup + "\n" + key + "=" + value + "\n";
}

std::string RemoveDefault(const std::string& list, const std::string& key, bool removeEmptyGroup)
{
    std::vector<std::string> lines = Lines(list);
    size_t header, entry, groupEnd;
    Locate(lines, key, header, entry, groupEnd);
    if (entry == std::string::npos)
        return list;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(entry));
    // The erased line lay between the header and groupEnd, so the group's end moves up by one
    // while the header's index still holds.
    --groupEnd;
    if (removeEmptyGroup) {
        bool empty = true;
        for (size_t i = header + 1; i < groupEnd; ++i)
            if (!KeyOf(lines[i]).empty())
                empty = false;
        // Comments and blank lines do not count as keys. They stay in the text when the header
        // goes, since that one line is all that is erased.
        if (empty)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header));
    }
    return Join(lines);
}

// Uses the same header test as Locate, so it is true exactly when SetDefault would put a key into
// an existing group.
bool HasDefaultGroup(const std::string& list)
{
    for (const std::string& line : Lines(list))
        if (IsDefaultHeader(line))
            return true;
    return false;
}

}  // namespace quarn::desktop
