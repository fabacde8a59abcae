#include "reader/CueSheet.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quarn {
namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The next word of a line: a quoted string (without its quotes) or a run of
// non-blanks. False at the end of the line or at an open quote.
bool NextWord(const std::string& line, size_t& pos, std::string& word)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    if (pos >= line.size())
        return false;
    if (line[pos] == '"') {
        const size_t end = line.find('"', pos + 1);
        if (end == std::string::npos)
            return false;
        word = line.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        return true;
    }
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    word = line.substr(start, pos - start);
    return true;
}

CueTrackMode ModeOf(const std::string& mode)
{
    const std::string m = Upper(mode);
    if (m == "MODE1/2048")
        return CueTrackMode::mode1_2048;
    if (m == "MODE1/2352")
        return CueTrackMode::mode1_2352;
    if (m == "MODE2/2336")
        return CueTrackMode::mode2_2336;
    if (m == "MODE2/2352")
        return CueTrackMode::mode2_2352;
    if (m == "AUDIO")
        return CueTrackMode::audio;
    return CueTrackMode::other;
}

}  // namespace

bool CCueFile::HasData() const
{
    return std::any_of(tracks.begin(), tracks.end(), [](CueTrackMode m) {
        return m != CueTrackMode::audio && m != CueTrackMode::other;
    });
}

bool IsCueName(const std::string& path)
{
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".cue") == 0;
}

bool ParseCueSheet(const std::string& text, CCueSheet& out)
{
    out.files.clear();
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;  // a byte-order mark from a Windows editor
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F)
                return false;  // binary bytes: no sheet
        }
        size_t at = 0;
        std::string command;
        if (!NextWord(line, at, command))
            continue;  // an empty line
        command = Upper(command);
        if (command == "FILE") {
            CCueFile file;
            std::string type;
            if (!NextWord(line, at, file.name) || file.name.empty() || !NextWord(line, at, type))
                return false;
            if (!out.files.empty() && out.files.back().tracks.empty())
                return false;
            out.files.push_back(std::move(file));
        } else if (command == "TRACK") {
            std::string number, mode;
            if (out.files.empty() || !NextWord(line, at, number) || !NextWord(line, at, mode))
                return false;
            out.files.back().tracks.push_back(ModeOf(mode));
        }
        // INDEX, PREGAP, REM and the rest describe the disc and name no file.
    }
    return !out.files.empty() && !out.files.back().tracks.empty();
}

bool ReadCueSheet(const std::string& path, CCueSheet& out)
{
    out.files.clear();
    // Only a regular file is opened: a FIFO or a device named .cue must not
    // block the read or run on without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              static_cast<uint64_t>(st.st_size) <= kMaxCueSheetBytes;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    return ok && ParseCueSheet(text, out);
}

std::string CueFilePath(const std::string& sheetPath, const std::string& name)
{
    // Sheets made on Windows may write the folder separator as a backslash.
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string folder;
    const size_t slash = sheetPath.rfind('/');
    if (slash != std::string::npos)
        folder = sheetPath.substr(0, slash + 1);
    const std::string exact = !relative.empty() && relative[0] == '/' ? relative : folder + relative;
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0)
        return exact;
    // The same name in another case, in the folder the name leads to.
    const size_t cut = exact.rfind('/');
    const std::string dir = cut == std::string::npos ? "." : exact.substr(0, cut + 1);
    const std::string leaf = cut == std::string::npos ? exact : exact.substr(cut + 1);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return exact;
    std::string found;
    while (const dirent* e = ::readdir(d)) {
        if (strcasecmp(e->d_name, leaf.c_str()) == 0 && (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0))
            found = e->d_name;
    }
    ::closedir(d);
    return found.empty() ? exact : (cut == std::string::npos ? found : exact.substr(0, cut + 1) + found);
}

}  // namespace quarn
