/*
 * Turns the compressed bytes of one CHD hunk back into CD frames, and supplies the CRC that proves
 * the result. DecodeHunk is the way in: plain codecs decode straight into the caller's buffer,
 * while the CD codecs decode sector data and subcode as two separate streams into a scratch
 * buffer, then weave them into 2448-byte frames. Frames flagged in the hunk's leading bitmap get
 * their sync and parity rebuilt from their data. The decoders keep no state between calls; the
 * parity and CRC tables are built on first use and then just read.
 */
#include "reader/ChdCodec.h"

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace quarn::chd {
namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 the CD parity uses:
// times-two, and the inverse of (a ^ 2a).
struct EccTables {
    std::array<uint8_t, 256> twice{};
    std::array<uint8_t, 256> back{};
    EccTables()
    {
        for (unsigned i = 0; i < 256; ++i) {
            // Doubling can carry into bit 8, and the XOR with 0x11D clears it again, so d fits a
            // byte: for i = 0x80, 0x100 ^ 0x11D = 0x1D.
            const unsigned d = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
            twice[i] = static_cast<uint8_t>(d);
            // i ^ 2i is i times 3 in this field, which no two values of i share, so the 256 writes
            // fill the whole table. For i = 3, d = 6 and back[5] = 3.
            back[i ^ d] = static_cast<uint8_t>(i);
        }
    }
};
const EccTables& Ecc()
{
    static const EccTables tables;
    return tables;
}

// One parity block: `columns` code words of `rows` bytes each, taken from
// `src` at a stride, their two check bytes written to dst[c] and
// dst[c + columns].
void Parity(const uint8_t* src, uint32_t columns, uint32_t rows, uint32_t columnStep, uint32_t rowStep, uint8_t* dst)
{
    const EccTables& t = Ecc();
    const uint32_t total = columns * rows;
    for (uint32_t c = 0; c < columns; ++c) {
        // Code words come in pairs on neighbouring bytes: with columnStep 86, columns 2 and 3
        // start at bytes 86 and 87. With columnStep 2, column c starts at byte c.
        uint32_t at = (c >> 1) * columnStep + (c & 1);
        uint8_t a = 0;
        uint8_t b = 0;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t v = src[at];
            at += rowStep;
            if (at >= total)
                at -= total;
            // a gathers the bytes weighted by powers of two, b their plain XOR.
            a = t.twice[a ^ v];
            b ^= v;
        }
        // Solves for the check bytes that bring both sums to zero. If the last byte is 1 and the
        // others 0, a = 2 and b = 1 here; twice[2] ^ 1 = 5 and back[5] = 3, so the check bytes are
        // 3 and 2, and 1 ^ 3 ^ 2 = 0.
        a = t.back[t.twice[a] ^ b];
        dst[c] = a;
        dst[c + columns] = a ^ b;
    }
}

// State the libFLAC callbacks share through their void* argument. Header and hunk bytes are
// presented as one stream, so pos counts from the start of the header, not of src; done counts
// output bytes.
struct FlacJob {
    const uint8_t* src;
    size_t size;
    size_t pos = 0;         // read position in the header-then-data input
    uint8_t header[42];
    uint8_t* dst;
    size_t want;
    size_t done = 0;
    bool failed = false;

    size_t Total() const { return sizeof header + size; }
};

FLAC__StreamDecoderReadStatus FlacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto* job = static_cast<FlacJob*>(data);
    size_t n = 0;
    // A request may straddle the header and the data: a first read of 100 bytes takes 42 from the
    // header and up to 58 from src.
    while (n < *bytes && job->pos < job->Total()) {
        const size_t p = job->pos;
        if (p < sizeof job->header) {
            const size_t k = std::min(*bytes - n, sizeof job->header - p);
            std::memcpy(buffer + n, job->header + p, k);
            n += k;
            job->pos += k;
        } else {
            const size_t k = std::min(*bytes - n, job->Total() - p);
            std::memcpy(buffer + n, job->src + (p - sizeof job->header), k);
            n += k;
            job->pos += k;
        }
    }
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// libFLAC needs this to work out the decode position, from which Unflac learns where the frames
// end.
FLAC__StreamDecoderTellStatus FlacTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    *offset = static_cast<const FlacJob*>(data)->pos;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__bool FlacEof(const FLAC__StreamDecoder*, void* data)
{
    const auto* job = static_cast<const FlacJob*>(data);
    return job->pos >= job->Total();
}

FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const channels[], void* data)
{
    auto* job = static_cast<FlacJob*>(data);
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16) {
        job->failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    for (uint32_t i = 0; i < frame->header.blocksize; ++i) {
        if (job->done + 4 > job->want) {
            job->failed = true;  // more samples than the hunk holds
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        for (int c = 0; c < 2; ++c) {
            // Keeps the low 16 bits of the sign-extended sample: -2 becomes 0xFFFE, stored as FF
            // FE.
            const auto v = static_cast<uint16_t>(channels[c][i]);
            job->dst[job->done++] = static_cast<uint8_t>(v >> 8);
            job->dst[job->done++] = static_cast<uint8_t>(v);
        }
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC can report an error and carry on with a later frame; the flag makes Unflac give up
// instead of accepting output with a gap.
void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    static_cast<FlacJob*>(data)->failed = true;
}

// For 8 frames, 18816 bytes give 4704, halved once to 2352. The result is at most 2352, so it fits
// the header's 16-bit fields.
uint32_t FlacBlockSize(size_t bytes)
{
    // The block the CD FLAC codec encodes with: a quarter of the data in
    // samples, halved until it is no longer than one sector's worth.
    size_t block = bytes / 4;
    while (block > kSectorBytes)
        block /= 2;
    return static_cast<uint32_t>(block);
}

bool DecodeWhole(uint32_t codec, const uint8_t* src, size_t size, uint8_t* dst, size_t want)
{
    switch (codec) {
    case kCodecZlib: return Inflate(src, size, dst, want);
    case kCodecLzma: return Unlzma(src, size, dst, want);
    case kCodecZstd: return Unzstd(src, size, dst, want);
    default: return false;
    }
}

}  // namespace

bool KnownCodec(uint32_t codec)
{
    switch (codec) {
    case kCodecZlib:
    case kCodecLzma:
    case kCodecZstd:
    case kCodecCdLzma:
    case kCodecCdZlib:
    case kCodecCdFlac:
    case kCodecCdZstd: return true;
    default: return false;
    }
}

bool Inflate(const uint8_t* src, size_t size, uint8_t* dst, size_t want)
{
    // zlib counts in uInt, so the casts below would cut a larger size short.
    if (size > UINT_MAX || want > UINT_MAX)
        return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(src);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = dst;
    z.avail_out = static_cast<uInt>(want);
    const int rc = inflate(&z, Z_FINISH);
    // The length is checked too, because a stream may end properly yet early. Input left over
    // after its end is not an error.
    const bool ok = rc == Z_STREAM_END && z.total_out == want;
    inflateEnd(&z);
    return ok;
}

bool Unlzma(const uint8_t* src, size_t size, uint8_t* dst, size_t want)
{
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 8))
        return false;
    // The dictionary the encoder was given: the smallest 2 << i or 3 << i
    // that holds the input.
    uint32_t dict = 1u << 26;
    // For 8 frames want is 18816: 2 << 13 = 16384 is too small, 3 << 13 = 24576 holds it, so that
    // is the dictionary size.
    for (int i = 11; i <= 30; ++i) {
        if (want <= (size_t(2) << i)) {
            dict = 2u << i;
            break;
        }
        if (want <= (size_t(3) << i)) {
            dict = 3u << i;
            break;
        }
    }
    options.dict_size = dict;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&z, filters) != LZMA_OK)
        return false;
    z.next_in = src;
    z.avail_in = size;
    z.next_out = dst;
    z.avail_out = want;
    bool ok = false;
    for (;;) {
        const size_t before = z.avail_in + z.avail_out;
        const lzma_ret rc = lzma_code(&z, z.avail_in ? LZMA_RUN : LZMA_FINISH);
        // With no end mark in the stream, a full output buffer is the sign of success, not
        // LZMA_STREAM_END.
        if (z.avail_out == 0) {
            ok = rc == LZMA_OK || rc == LZMA_STREAM_END;
            break;
        }
        // A call that moved no bytes either way means the input ran out early; without this test
        // the loop would not end.
        if (rc != LZMA_OK || z.avail_in + z.avail_out == before)
            break;
    }
    lzma_end(&z);
    return ok;
}

bool Unzstd(const uint8_t* src, size_t size, uint8_t* dst, size_t want)
{
    ZSTD_DCtx* z = ZSTD_createDCtx();
    if (!z)
        return false;
    // A window no larger than what a hunk can need, so that a hostile frame
    // cannot ask for a large one.
    ZSTD_DCtx_setParameter(z, ZSTD_d_windowLogMax, 24);
    // A frame longer than want comes back as an error code, a shorter one as a smaller count.
    const size_t got = ZSTD_decompressDCtx(z, dst, want, src, size);
    ZSTD_freeDCtx(z);
    return !ZSTD_isError(got) && got == want;
}

bool Unflac(const uint8_t* src, size_t size, uint8_t* dst, size_t want, size_t* used)
{
    FlacJob job{src, size, 0, {}, dst, want};
    // The stream header the frames were cut from: the marker and a last
    // STREAMINFO block with the block size, 44100 Hz, 2 channels, 16 bits.
    const uint32_t block = FlacBlockSize(want);
    // The block size appears twice, as smallest and largest. Elements left out are zero, which
    // FLAC reads as an unknown sample count and MD5.
    const uint8_t header[42] = {'f', 'L', 'a', 'C', 0x80, 0x00, 0x00, 0x22,
                                uint8_t(block >> 8), uint8_t(block), uint8_t(block >> 8), uint8_t(block),
                                0, 0, 0, 0, 0, 0,
                                0x0A, 0xC4, 0x42, 0xF0, 0, 0, 0, 0};
    std::memcpy(job.header, header, sizeof header);
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder)
        return false;
    bool ok = false;
    FLAC__stream_decoder_set_md5_checking(decoder, false);
    if (FLAC__stream_decoder_init_stream(decoder, FlacRead, nullptr, FlacTell, nullptr, FlacEof, FlacWrite, nullptr,
                                         FlacError, &job) == FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        // Stops as soon as the hunk is full: in a CD hunk the deflated subcode follows directly,
        // and reading on would take it for FLAC frames.
        while (!job.failed && job.done < want) {
            if (!FLAC__stream_decoder_process_single(decoder))
                break;
            const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder);
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
                break;
        }
        FLAC__uint64 position = 0;
        // Unlike job.pos, the decode position leaves out bytes libFLAC has buffered but not used.
        // It counts the header too: position 1042 means 1000 bytes of src.
        if (!job.failed && job.done == want && FLAC__stream_decoder_get_decode_position(decoder, &position) &&
            position >= sizeof job.header && position - sizeof job.header <= size) {
            *used = static_cast<size_t>(position - sizeof job.header);
            ok = true;
        }
        FLAC__stream_decoder_finish(decoder);
    }
    FLAC__stream_decoder_delete(decoder);
    return ok;
}

uint16_t Crc16(const uint8_t* data, size_t size)
{
    static const auto table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i << 8;
            // c is not masked between steps, since the test looks at bit 15 alone; the cast drops
            // the higher bits. t[1] becomes 0x1021.
            for (int k = 0; k < 8; ++k)
                c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
            t[i] = static_cast<uint16_t>(c);
        }
        return t;
    }();
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

void RestoreSector(uint8_t* sector)
{
    std::memcpy(sector, kSync, sizeof kSync);
    // The parity covers the sector from its header on; in mode 2 the header
    // counts as zeros, so that the sector may be moved on the disc.
    uint8_t* from = sector + 12;
    uint8_t header[4];
    const bool mode2 = sector[15] == 2;
    if (mode2) {
        std::memcpy(header, from, 4);
        std::memset(from, 0, 4);
    }
    // P has to come first, since Q covers it: P spans 86 * 24 = 2064 bytes, offsets 12 to 2075,
    // and Q spans 52 * 43 = 2236 bytes, offsets 12 to 2247.
    Parity(from, 86, 24, 2, 86, sector + 2076);   // P: 172 bytes at 2076
    Parity(from, 52, 43, 86, 88, sector + 2248);  // Q: 104 bytes at 2248
    if (mode2)
        std::memcpy(from, header, 4);
}

bool DecodeHunk(uint32_t codec, const uint8_t* src, size_t size, uint8_t* dst, uint32_t hunkBytes,
                std::vector<uint8_t>& scratch)
{
    const bool cd = codec == kCodecCdLzma || codec == kCodecCdZlib || codec == kCodecCdFlac || codec == kCodecCdZstd;
    if (!cd)
        return DecodeWhole(codec, src, size, dst, hunkBytes);
    if (hunkBytes == 0 || hunkBytes % kFrameBytes != 0)
        return false;
    const uint32_t frames = hunkBytes / kFrameBytes;
    const size_t sectorBytes = size_t(frames) * kSectorBytes;
    const size_t subBytes = size_t(frames) * kSubcodeBytes;
    // Sectors first, then subcode. As both are decoded here, a CD hunk that fails leaves dst
    // untouched.
    scratch.resize(sectorBytes + subBytes);
    uint8_t* sectors = scratch.data();
    uint8_t* subcode = sectors + sectorBytes;
    const uint8_t* flags = nullptr;

    if (codec == kCodecCdFlac) {
        size_t used = 0;
        // The FLAC form has neither bitmap nor length field; used says where the subcode starts.
        // Unflac keeps it within size, so the subtraction cannot wrap.
        if (!Unflac(src, size, sectors, sectorBytes, &used) || !Inflate(src + used, size - used, subcode, subBytes))
            return false;
    } else {
        // A bit per frame for the sectors whose sync and parity were left
        // out, then the length of the sector data's compressed bytes.
        const size_t flagBytes = (frames + 7) / 8;
        const size_t lengthBytes = hunkBytes < 65536 ? 2 : 3;
        if (size < flagBytes + lengthBytes)
            return false;
        size_t base = 0;
        for (size_t i = 0; i < lengthBytes; ++i)
            base = base << 8 | src[flagBytes + i];
        const size_t head = flagBytes + lengthBytes;
        if (base > size - head)
            return false;
        flags = src;
        const uint8_t* b = src + head;
        const uint8_t* s = b + base;
        const size_t subSize = size - head - base;
        bool ok = false;
        switch (codec) {
        case kCodecCdLzma: ok = Unlzma(b, base, sectors, sectorBytes) && Inflate(s, subSize, subcode, subBytes); break;
        case kCodecCdZlib: ok = Inflate(b, base, sectors, sectorBytes) && Inflate(s, subSize, subcode, subBytes); break;
        default: ok = Unzstd(b, base, sectors, sectorBytes) && Unzstd(s, subSize, subcode, subBytes); break;
        }
        if (!ok)
            return false;
    }
    for (uint32_t f = 0; f < frames; ++f) {
        uint8_t* frame = dst + size_t(f) * kFrameBytes;
        std::memcpy(frame, sectors + size_t(f) * kSectorBytes, kSectorBytes);
        std::memcpy(frame + kSectorBytes, subcode + size_t(f) * kSubcodeBytes, kSubcodeBytes);
        // Frame 10 is bit 2 of byte 1. flags is null for FLAC hunks, whose sectors are taken as
        // decoded.
        if (flags && (flags[f / 8] & (1u << (f % 8))))
            RestoreSector(frame);
    }
    return true;
}

}  // namespace quarn::chd
