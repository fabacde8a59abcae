/*
 * Builds the text quarn-scan prints for paths and images, as JSON Lines or as a table for people.
 * Two escapers make arbitrary bytes fit for output: one yields a JSON string, the other text whose
 * control bytes are spelled out. An image's line is made in two halves around its number, since
 * the number may be known only later than the rest. The functions keep no state between calls, so
 * the halves can be made on several threads.
 */
#include "tools/ScanOutput.h"

#include <cstdio>

#include "platform/Utf8.h"
#include "tools/ScanTool.h"

namespace quarn {

// The result includes its surrounding quotes, so callers join it straight into an object.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = s[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A well-formed sequence passes whole; anything else is replaced.
            if (const size_t len = Utf8CharAt(text, i)) {
                out.append(text, i, len);
                i += len;
            } else {
                // U+FFFD in UTF-8. Only one byte is skipped, so the search for a valid character
                // resumes at the next byte and each bad byte gets its own mark.
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    out += '"';
    return out;
}

// Unlike JsonString, this keeps the value of bad bytes visible: an escape byte shows as \x1b.
std::string PrintableText(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    auto hex = [&](uint8_t c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (size_t i = 0; i < n;) {
        const uint8_t c = s[i];
        // Doubled so that a backslash already in a name cannot be mistaken for one of the escapes
        // written below.
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            hex(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // Whole UTF-8 characters pass, except the C1 controls (U+0080 to
            // U+009F, C2 80 to C2 9F, among them the CSI); every other byte is shown
            // as its value, so no terminal takes it as the start of a sequence.
            const size_t len = Utf8CharAt(text, i);
            // C2 9B comes out as \xc2\x9b: the first byte is rejected here and the second, no
            // character by itself, on the next turn. C2 A0 passes. The length test comes first, so
            // s[i + 1] is read only when the character has two bytes.
            if (len && !(len == 2 && c == 0xC2 && s[i + 1] < 0xA0)) {
                out.append(text, i, len);
                i += len;
            } else {
                hex(c);
                ++i;
            }
        }
    }
    return out;
}

namespace scantool {

void ImageLineParts(const CToolOptions& o, const CReadResult& result, const CTimImage& r, const CDiscColumn& disc,
                    const std::optional<CDiscPlace>& place, std::string& before, std::string& after)
{
    char buf[256];
    if (o.json) {
        // This half ends right after "number":, so the bare digits can follow. It is copied into
        // before ahead of the buffer's reuse; paths are joined as strings because their length has
        // no bound here.
        std::snprintf(buf, sizeof buf, ",\"offset\":%lld,\"number\":", static_cast<long long>(r.m_source.offset));
        before = "{\"type\":\"image\",\"file\":" + JsonString(result.m_strPath) + buf;
        std::snprintf(buf, sizeof buf,
                      ",\"depth\":%d,\"width\":%d,\"height\":%d,\"clut_colors\":%d,"
                      "\"clut_rows\":%d,\"x\":%d,\"y\":%d,\"thumbnail\":[%d,%d,%d,%d]",
                      r.m_layout.depth, r.m_layout.width, r.m_layout.height, r.m_layout.clutColors, r.m_layout.clutRows,
                      r.m_layout.x, r.m_layout.y, r.m_thumb.left, r.m_thumb.top, r.m_thumb.width, r.m_thumb.height);
        after = buf;
        // JSON carries the disc place as two extra fields, left out when there is none; the table
        // shows it through the disc column instead.
        if (place)
            after += ",\"disc_path\":" + JsonString(place->path) + ",\"disc_offset\":" + std::to_string(place->offset);
        after += '}';
        return;
    }
    // Depths above 8 bits show "-"; a 4-bit image with one row of 16 colours shows "16x1".
    const std::string palettes = r.m_layout.depth <= 8 ? std::to_string(r.m_layout.clutColors) + "x" +
                                                            std::to_string(r.m_layout.clutRows)
                                                      : "-";
    std::snprintf(buf, sizeof buf, "  %2d-bit  %4dx%-4d  %-8s  %5d %5d", r.m_layout.depth, r.m_layout.width,
                  r.m_layout.height, palettes.c_str(), r.m_layout.x, r.m_layout.y);
    after = buf;
    char offset[32];
    std::snprintf(offset, sizeof offset, "  0x%010llx  ", static_cast<unsigned long long>(r.m_source.offset));
    // The cell is empty when the file has no disc column, which keeps rows in line with the
    // heading.
    before = offset + disc.Cell(place);
}

std::string ImageNumber(const CToolOptions& o, int32_t number)
{
    char buf[16];
    // The table pads to six places, so 7 is printed after five blanks; JSON gets the digits alone.
    std::snprintf(buf, sizeof buf, o.json ? "%d" : "%6d", static_cast<int>(number));
    return buf;
}

std::string ImageLine(const CToolOptions& o, const CReadResult& result, const CTimImage& r,
                      const CDiscColumn& disc, const std::optional<CDiscPlace>& place)
{
    std::string before, after;
    ImageLineParts(o, result, r, disc, place, before, after);
    // CToolSink::AddText joins the same three pieces in the same order for halves made earlier, so
    // a change to the order here belongs there too.
    return before + ImageNumber(o, r.m_source.number) + after;
}

}  // namespace scantool
}  // namespace quarn
