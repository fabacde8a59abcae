// What quarn-scan prints: the output streams shared by its threads, the disc
// column of the table and the lines of an image.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "platform/Event.h"
#include "reader/DiscTree.h"
#include "tools/ScanOptions.h"
#include "tools/ScanTool.h"

namespace quarn::scantool {

// Serialises what both threads write, and wipes the progress line first.
// The first failed write to out is remembered (with its errno) and stops the
// scan through the abort event: nobody is reading what it finds any more.
class COutput {
public:
    COutput(std::ostream& out, std::ostream& err, bool progress, CManualResetEvent& abort)
        : m_out(out), m_err(err), m_progress(progress), m_abort(abort)
    {
    }

    void Out(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        if (m_outError)
            return;
        WipeProgress();
        errno = 0;
        m_out << line << '\n';
        if (m_progress)
            m_out.flush();
        CheckOut();
    }
    // Flushes out; false once any write to it has failed.
    bool FinishOut()
    {
        std::lock_guard lock(m_mutex);
        if (!m_outError) {
            errno = 0;
            m_out.flush();
            CheckOut();
        }
        return !m_outError;
    }
    int OutError() const { return *m_outError; }
    void Err(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        WipeProgress();
        m_err << "quarn-scan: " << line << '\n';
        m_err.flush();
    }
    void Progress(const std::string& line)
    {
        if (!m_progress)
            return;
        std::lock_guard lock(m_mutex);
        if (!m_outError) {
            m_out.flush();
            CheckOut();
        }
        m_err << "\r\x1b[K" << line;
        m_err.flush();
        m_shown = true;
    }
    void EndProgress()
    {
        std::lock_guard lock(m_mutex);
        WipeProgress();
    }

private:
    void CheckOut()
    {
        if (m_out.good() || m_outError)
            return;
        m_outError = errno ? errno : EIO;
        m_abort.Set();
    }
    void WipeProgress()
    {
        if (m_shown) {
            m_err << "\r\x1b[K";
            m_err.flush();
            m_shown = false;
        }
    }
    std::mutex m_mutex;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_progress;
    CManualResetEvent& m_abort;
    bool m_shown = false;
    std::optional<int> m_outError;
};

// The disc place of each image of a disc image: a column of the table after
// the offset, as wide as the longest place of the tree, and the numbers of
// the images within each disc file.
class CDiscColumn {
public:
    void Open(const std::string& path)
    {
        m_numbers.clear();
        m_width = 0;
        if (!m_disc.Open(path))
            return;
        const CDiscTree& tree = m_disc.Tree();
        for (const CDiscTree::File& f : tree.Files())
            m_width = std::max(m_width, tree.PathOf(f).size() + Hex(f.length).size() + 3);
        m_width = std::clamp<size_t>(m_width, 9, 64);
    }
    std::optional<CDiscPlace> PlaceOf(uint64_t offset) { return m_disc.PlaceOf(offset); }
    int32_t Number(const CDiscPlace& place) { return ++m_numbers[place.path]; }

    std::string Heading() const { return m_width ? Pad("disc file") : std::string(); }
    std::string Cell(const std::optional<CDiscPlace>& place) const
    {
        if (!m_width)
            return std::string();
        // Names on a disc are whatever its maker wrote; none reaches the
        // terminal as a control sequence.
        return Pad(place ? PrintableText(place->path) + " + " + Hex(place->offset) : "-");
    }

private:
    static std::string Hex(uint64_t v)
    {
        char buf[24];
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
        return buf;
    }
    std::string Pad(std::string text) const
    {
        if (text.size() < m_width)
            text.append(m_width - text.size(), ' ');
        return text + "  ";
    }

    CDiscImage m_disc;
    std::map<std::string, int32_t> m_numbers;
    size_t m_width = 0;
};

// An image's line in two parts, on either side of its number: what can be
// made before the image is numbered (on the scan's worker threads; reads
// nothing but its arguments).
void ImageLineParts(const CToolOptions& o, const CReadResult& result, const CTimImage& r, const CDiscColumn& disc,
                    const std::optional<CDiscPlace>& place, std::string& before, std::string& after);
// The number as the line shows it.
std::string ImageNumber(const CToolOptions& o, int32_t number);
// One line of the table, or one JSON object, for an image.
std::string ImageLine(const CToolOptions& o, const CReadResult& result, const CTimImage& r,
                      const CDiscColumn& disc, const std::optional<CDiscPlace>& place);

}  // namespace quarn::scantool
