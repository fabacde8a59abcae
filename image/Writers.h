// The two export layouts: a standalone TIM file and a Windows bitmap file, and
// the one way every writer makes its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

class CTimImage;

// How a writer makes its file. Neither way ever opens the target through a
// symbolic link or writes into a file that already exists.
enum class WriteMode {
    // A new file, written beside and moved to its name only while that is
    // free; a name that is taken fails with exists set.
    CreateNew,
    // Where the user chose to replace what is there: the content goes to a
    // temporary file beside the target, which is renamed over it once it is
    // complete, so a failure leaves the old file as it was. A target that is a
    // symbolic link or no regular file is refused. A missing target is
    // simply created new.
    Replace,
};

// What a failed write reports.
struct CWriteStatus {
    bool created = false;  // the file was made and its writing began (none stays after a failure)
    bool exists = false;   // CreateNew: the name was taken
    int32_t cause = 0;     // the file exception's cause code; 0 on success
    int osError = 0;       // errno of the step that failed
};

// Writes the parts one after another as one file; true only when every byte
// was written and the file closed without error.
bool WriteFileParts(const std::string& path, WriteMode mode, const uint8_t* a, size_t an, const uint8_t* b,
                    size_t bn, CWriteStatus* status = nullptr);

// TIM file bytes for a record that holds its source data (x and y written as 0).
std::vector<uint8_t> BuildTimFile(const CTimImage& image);
// Writes the record as a TIM file; false when the file cannot be created or a
// write fails.
bool WriteTimFile(const std::string& path, const CTimImage& image, WriteMode mode, CWriteStatus* status = nullptr);

// Bitmap file header (14 bytes) for a packed bitmap of the given size and bits.
std::vector<uint8_t> BuildBitmapFileHeader(uint32_t dibSize, int bits);
// Writes "BM" header + the packed bitmap byte for byte.
bool WriteBitmapFile(const std::string& path, const uint8_t* dib, uint32_t dibSize, WriteMode mode,
                     CWriteStatus* status = nullptr);

// Length of the longest prefix of text, at most max bytes, that ends on a
// UTF-8 character boundary.
size_t Utf8Prefix(const std::string& text, size_t max);

// The name with each control character (C0, DEL, and C1 as UTF-8) as '_':
// no name Quarn makes carries a newline, an escape or a bell into a listing
// or a terminal.
std::string ReplaceControlCharacters(const std::string& name);

// The file name an export offers for an image: the display name cut at its
// last dot (a leading dot stays), "_" and the image's number, and for an image
// with more than one palette "_" and the palette shown counting from 1. The
// display name is shortened on a character boundary so that the whole name
// stays within maxBytes, and its control characters become '_'.
std::string DefaultImageName(const std::string& displayName, int32_t number, int clutRows, int paletteIndex,
                             size_t maxBytes);

}  // namespace quarn
