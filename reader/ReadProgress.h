// The read progress block: written by the reader thread, read by the window.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace quarn {

enum ReadProgressCode : int {
    PROGRESS_FILE_BEGIN = 0,
    PROGRESS_FILE_END = 1,
    PROGRESS_DONE = 2,
};

class CReadProgress {
public:
    std::atomic<uint64_t> length{0};
    std::atomic<uint64_t> position{0};
    std::atomic<int32_t> fileCount{0};
    std::atomic<int32_t> fileIndex{0};

    void SetName(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        m_name = name;
    }
    std::string Name() const
    {
        std::lock_guard lock(m_mutex);
        return m_name;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_name;
};

}  // namespace quarn
