/*
 * Turns the first image found in a file into a small PNG. RunThumbnailer checks the arguments and
 * passes the input to FindFirstImage, which scans for the image's position and shape and then
 * reads it again in full. Its RGB pixels go through FitPixels and the encoder, and the output is
 * written last, so an earlier failure leaves the output name untouched. During the scan a watcher
 * thread shares the progress counter and the abort event with the engine.
 */
#include "tools/Thumbnailer.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <memory>
#include <thread>

#include "image/Png.h"
#include "image/TimImage.h"
#include "platform/File.h"
#include "platform/Integer.h"
#include "reader/ReRead.h"
#include "reader/ScanEngine.h"

namespace quarn {
namespace {

// Zero is refused here because FitPixels answers a size of 0 with no pixels.
bool ParseSize(const std::string& text, uint32_t& size)
{
    return ParseIntegerIn<uint32_t>(text, 1, kMaxThumbnailSize, size);
}

}  // namespace

bool FindFirstImage(const std::string& path, uint64_t scanLimit, CTimImage& out)
{
    out.Clear();
    // The scan the window runs, so that a disc image (or a cue sheet's track)
    // is read through its sectors, and the image is read again from there.
    class CFirstSink : public IScanSink {
    public:
        CFirstSink(CManualResetEvent& abort, uint64_t limit) : m_abort(abort), m_limit(limit) {}
        void AddImage(CReadResultList&, CReadResult* result, std::unique_ptr<CTimImage> record) override
        {
            // The limit itself is outside: with a limit of 100, an image at 99 counts and one at
            // 100 ends the scan. Images reported after the first are dropped, so an abort that
            // takes effect late does not change the answer.
            if (found || record->m_source.offset < 0 || static_cast<uint64_t>(record->m_source.offset) >= m_limit) {
                m_abort.Set();
                return;
            }
            found = true;
            // Copies what ReReadImage needs, because the record is owned by this call and is gone
            // after it.
            file = result->m_strPath;
            offset = record->m_source.offset;
            shape = ShapeOf(record->m_layout);
            m_abort.Set();
        }
        void PostProgress(int) override {}
        bool found = false;
        std::string file;
        int64_t offset = -1;
        CImageShape shape;

    private:
        CManualResetEvent& m_abort;
        uint64_t m_limit;
    };
    CReadResultList list;
    CReadProgress progress;
    CManualResetEvent abort(false);
    CFirstSink sink(abort, scanLimit);
    CScanOptions options;
    // The sink uses the path, offset and layout but no preview, so the smallest one is asked for.
    options.thumbWidth = options.thumbHeight = 1;
    // A large file of another kind must not keep the service busy: the scan
    // stops once it has passed the limit.
    std::atomic<bool> done{false};
    // AddImage can stop the scan only when an image turns up; this thread covers a long stretch
    // without one. It uses locals by reference, so it must be joined before they go out of scope.
    std::thread watch([&] {
        while (!done.load()) {
            if (progress.position.load(std::memory_order_relaxed) > scanLimit)
                abort.Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    try {
        CScanEngine(list, progress, abort).ScanFiles({path}, options, sink);
    } catch (...) {
        // Destroying a thread that is still joinable calls std::terminate, so the watcher is
        // joined before the exception travels on.
        done = true;
        watch.join();
        throw;
    }
    done = true;
    watch.join();
    // The abort event is set after a hit as well as past the limit, so success is judged by found
    // and not by how the scan ended.
    if (!sink.found || !ReReadImage(sink.file, sink.offset, sink.shape, out))
        return false;
    if (!out.m_pBitmap)
        out.MakeBitmap();
    if (!out.m_pBitmap) {
        out.Clear();
        return false;
    }
    return true;
}

std::vector<uint8_t> FitPixels(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height, uint32_t size,
                               uint32_t& outWidth, uint32_t& outHeight)
{
    // The later loops index rgb by width and height, so a buffer of any other length is refused
    // with an empty result and zero dimensions.
    if (width == 0 || height == 0 || size == 0 || rgb.size() != size_t(width) * height * 3) {
        outWidth = outHeight = 0;
        return {};
    }
    if (width <= size && height <= size) {
        outWidth = width;
        outHeight = height;
        return rgb;
    }
    const uint32_t longer = std::max(width, height);
    // The longer side becomes size and the other is rounded to nearest: 640 × 480 at 128 gives
    // (61440 + 320) / 640 = 96 rows. The max keeps a thin image from vanishing: 1024 × 2 at 128
    // gives 768 / 1024 = 0, raised to 1.
    outWidth = std::max<uint32_t>(1, static_cast<uint32_t>((uint64_t(width) * size + longer / 2) / longer));
    outHeight = std::max<uint32_t>(1, static_cast<uint32_t>((uint64_t(height) * size + longer / 2) / longer));
    std::vector<uint8_t> out(size_t(outWidth) * outHeight * 3);
    uint8_t* p = out.data();
    for (uint32_t oy = 0; oy < outHeight; ++oy) {
        const uint32_t y0 = static_cast<uint32_t>(uint64_t(oy) * height / outHeight);
        const uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>(uint64_t(oy + 1) * height / outHeight));
        for (uint32_t ox = 0; ox < outWidth; ++ox) {
            // A box ends where the next begins, so no column is skipped or counted twice: 300
            // columns reduced to 128 start with 0 to 2, 2 to 4 and 4 to 7, ends excluded. Rows are
            // divided the same way.
            const uint32_t x0 = static_cast<uint32_t>(uint64_t(ox) * width / outWidth);
            const uint32_t x1 = std::max(x0 + 1, static_cast<uint32_t>(uint64_t(ox + 1) * width / outWidth));
            uint32_t sum[3] = {0, 0, 0};
            for (uint32_t y = y0; y < y1; ++y) {
                const uint8_t* s = rgb.data() + (size_t(y) * width + x0) * 3;
                for (uint32_t x = x0; x < x1; ++x, s += 3) {
                    sum[0] += s[0];
                    sum[1] += s[1];
                    sum[2] += s[2];
                }
            }
            // Not zero, since each box is at least one pixel high and wide. Adding n / 2 rounds to
            // nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
            const uint32_t n = (y1 - y0) * (x1 - x0);
            for (uint32_t c = 0; c < 3; ++c)
                *p++ = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

namespace {

// The output names the input: the same path, or another name of the same
// file (a hard link, a symbolic link, "./x.tim").
bool IsTheInput(const std::string& input, const std::string& output)
{
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::absolute(input, ec).lexically_normal();
    const std::filesystem::path b = std::filesystem::absolute(output, ec).lexically_normal();
    if (!ec && a == b)
        return true;
    struct stat in {}, out {};
    // Device and inode together identify a file whatever its name. An output that does not exist
    // yet fails stat and counts as a different file.
    return ::stat(input.c_str(), &in) == 0 && ::stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

}  // namespace

int RunThumbnailer(const std::vector<std::string>& args, std::string& error)
{
    uint32_t size = 128;
    if (args.size() < 2 || args.size() > 3 || args[0].empty() || args[1].empty() ||
        (args.size() == 3 && !ParseSize(args[2], size))) {
        error = "usage: quarn-thumbnail INPUT OUTPUT [SIZE]   (SIZE 1 to " + std::to_string(kMaxThumbnailSize) +
                ", default 128)";
        return kThumbnailUsage;
    }
    // Must come before the write, which renames a new file over the output name.
    if (IsTheInput(args[0], args[1])) {
        error = args[1] + ": the output is the input file; it is not replaced by its thumbnail";
        return kThumbnailUsage;
    }
    CTimImage image;
    if (!FindFirstImage(args[0], kThumbnailScanLimit, image)) {
        error = args[0] + ": no TIM image found";
        return kThumbnailFailed;
    }
    uint32_t width = 0, height = 0, outWidth = 0, outHeight = 0;
    std::vector<uint8_t> rgb, png;
    if (!DisplayBitmapPixels(image, false, width, height, rgb)) {
        error = args[0] + ": the image could not be decoded";
        return kThumbnailFailed;
    }
    // The pixels are in rgb now, so the image's memory is released before the scaled copy and the
    // PNG are made.
    image.Clear();
    rgb = FitPixels(rgb, width, height, size, outWidth, outHeight);
    // Empty pixels from FitPixels end under the same message as a failing encoder.
    if (rgb.empty() || !EncodePng(outWidth, outHeight, false, rgb, png)) {
        error = args[0] + ": the PNG encoder failed";
        return kThumbnailFailed;
    }
    const FileWriteResult written =
        WriteFileByRename(args[1], [&png](CFile& file) { file.Write(png.data(), png.size()); });
    if (!written) {
        error = args[1] + ": " + (written.osError ? std::strerror(written.osError) : "the file could not be written");
        return kThumbnailFailed;
    }
    return kThumbnailOk;
}

}  // namespace quarn
