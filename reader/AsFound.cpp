/*
 * Decodes an image through a recorder, so the image and the bytes it came from are gathered in one
 * pass. TimExtentFromHead then works out from the recorded headers how long the image is, and
 * ReadImageAsFound fetches any tail the decoder left unread from the same input. The overload that
 * takes a path opens a source of its own and hands over to the other one. Either way, a failure
 * leaves both the image and the bytes empty.
 */
#include "reader/AsFound.h"

#include <exception>

#include "image/ByteOrder.h"
#include "platform/File.h"

namespace quarn {

bool CRecordingInput::ReadExact(void* buffer, size_t count)
{
    if (!m_inner.ReadExact(buffer, count))
        return false;
    // Appended only after the inner read succeeded, so a short read leaves no partial bytes in the
    // record.
    const auto* p = static_cast<const uint8_t*>(buffer);
    m_bytes.insert(m_bytes.end(), p, p + count);
    return true;
}

uint64_t TimExtentFromHead(const uint8_t* head, size_t size)
{
    if (size < 8)
        return 0;
    if (TestTimHeader(head, ClutRule::optional) == 0)
        return 0;
    uint64_t at = 8;
    // Bit 3 of the flags: a CLUT block follows the header.
    if ((head[4] & 0x08) != 0) {
        if (size < at + 12)
            return 0;
        // The right side still uses the old position: a CLUT 16 wide and 1 high adds 12 + 32
        // bytes, so the pixel block starts at 52.
        at += 12 + 2ull * Get16(head + at + 8) * Get16(head + at + 10);
    }
    if (size < at + 12)
        return 0;
    return at + 12 + 2ull * Get16(head + at + 8) * Get16(head + at + 10);
}

bool ReadImageAsFound(CByteSource& source, uint64_t fileOffset, const CImageShape* shape, CTimImage& image,
                      std::vector<uint8_t>& bytes, int32_t* cause)
{
    image.Clear();
    bytes.clear();
    if (cause)
        *cause = CFileException::none;
    bool ok = false;
    try {
        CSourceInput input(source, fileOffset);
        CRecordingInput recording(input, bytes);
        // An image the scan took without a CLUT is read again the same way.
        const bool noClut = shape && (shape->depth == 4 || shape->depth == 8) && shape->clutRows == 0;
        ok = image.ReadFrom(recording, noClut ? ClutRule::optional : ClutRule::required);
        if (ok && shape)
            ok = ShapeOf(image.m_layout) == *shape;
        if (ok) {
            // What the record reads ends where its pixels do; a 24-bit row
            // can hold a few bytes more, which belong to the image all the same.
            const uint64_t extent = TimExtentFromHead(bytes.data(), bytes.size());
            // Also catches an extent of 0, and keeps the subtraction below from wrapping around.
            if (extent < bytes.size()) {
                ok = false;
            } else if (extent > bytes.size()) {
                std::vector<uint8_t> rest(static_cast<size_t>(extent - bytes.size()));
                // Read from input, not recording: both share one position, so this goes on right
                // after the last recorded byte, and the bytes join the record only once all have
                // arrived.
                ok = input.ReadExact(rest.data(), rest.size());
                if (ok)
                    bytes.insert(bytes.end(), rest.begin(), rest.end());
                else if (cause)
                    *cause = CFileException::endOfFile;
            }
        }
    } catch (const CFileException& e) {
        ok = false;
        if (cause)
            *cause = e.Cause();
    } catch (const std::exception&) {
        ok = false;
        if (cause)
            *cause = CFileException::generic;
    }
    if (!ok) {
        image.Clear();
        bytes.clear();
    }
    return ok;
}

bool ReadImageAsFound(const std::string& path, int64_t offset, const CImageShape& shape, CTimImage& image,
                      std::vector<uint8_t>& bytes, SectorMode mode, int32_t* cause)
{
    // Cleared here too, because the early returns below never reach the other overload.
    image.Clear();
    bytes.clear();
    if (offset < 0)
        return false;
    CByteSource source;
    int32_t openCause = CFileException::none;
    if (!source.Open(path, mode, &openCause)) {
        if (cause)
            *cause = openCause;
        return false;
    }
    return ReadImageAsFound(source, static_cast<uint64_t>(offset), &shape, image, bytes, cause);
}

}  // namespace quarn
