/*
 * Keeps the read results in order and presents their images as one sequence running through each
 * result in turn. A running image total is kept beside the results, so counting needs no walk;
 * whatever adds images must update it under the same lock. The mutex is recursive, so these
 * methods can be called by a thread that already holds it through Lock. Iterators hold indices,
 * not pointers, and so survive growth of the lists.
 */
#include "image/ReadResult.h"

#include <cstring>

namespace quarn {

CReadResult::~CReadResult() = default;

CReadResultList::CReadResultList() = default;

CReadResultList::~CReadResultList()
{
    RemoveAll();
}

void CReadResultList::AddResult(std::unique_ptr<CReadResult> result)
{
    std::lock_guard lock(m_mutex);
    // Counted before the move, after which result is null.
    m_imageCount += result->m_images.size();
    m_results.push_back(std::move(result));
}

void CReadResultList::AddImage(CReadResult* result, std::unique_ptr<CTimImage> image)
{
    std::lock_guard lock(m_mutex);
    // Set before the record is moved into the list, so that the stored copy carries it.
    image->m_source.result = result;
    result->m_images.push_back(std::move(image));
    CountAdded(result, 1);
}

void CReadResultList::AddImages(CReadResult* result, CImageRecords& images, size_t count)
{
    // Clamped here as well as in MoveFrom, because the loop and CountAdded use the same number.
    count = std::min(count, images.size());
    for (size_t i = 0; i < count; ++i)
        images[i]->m_source.result = result;
    std::lock_guard lock(m_mutex);
    result->m_images.MoveFrom(images, count);
    CountAdded(result, count);
}

void CReadResultList::CountAdded(const CReadResult* result, size_t added)
{
    // A result that is not in the list yet (a collection entry being built) is counted when it is added.
    for (auto it = m_results.rbegin(); it != m_results.rend(); ++it) {
        if (it->get() == result) {
            m_imageCount += added;
            break;
        }
    }
}

void CReadResultList::RemoveAll()
{
    std::lock_guard lock(m_mutex);
    m_results.clear();
    m_imageCount = 0;
    // The old positions refer to results that are gone.
    m_viewIterator = {};
    m_gridIterator = {};
    m_header = {};
}

bool CReadResultList::HasImages() const
{
    return GetImageCount() != 0;
}

size_t CReadResultList::GetImageCount() const
{
    std::lock_guard lock(m_mutex);
    return m_imageCount;
}

size_t CReadResultList::GetResultCount() const
{
    std::lock_guard lock(m_mutex);
    return m_results.size();
}

CReadResult* CReadResultList::GetResult(size_t index) const
{
    std::lock_guard lock(m_mutex);
    return index < m_results.size() ? m_results[index].get() : nullptr;
}

bool CReadResultList::SeekImage(CImageIterator& it, size_t index) const
{
    std::lock_guard lock(m_mutex);
    size_t count = 0;
    for (size_t r = 0; r < m_results.size(); ++r) {
        const size_t n = m_results[r]->m_images.size();
        // With results of 3, 0 and 5 images, index 4 passes the first two (count 3) and lands on
        // image 1 of the third.
        if (index < count + n) {
            it.current = r;
            it.nextImage = index - count;
            it.nextResult = r + 1;
            return true;
        }
        count += n;
    }
    // Past the end, the iterator is parked there: GetNextImage gives null until another result is
    // added.
    it.current = SIZE_MAX;
    it.nextImage = 0;
    it.nextResult = m_results.size();
    return false;
}

CTimImage* CReadResultList::GetNextImage(CImageIterator& it) const
{
    std::lock_guard lock(m_mutex);
    // The current result is tried first, as it may have gained images since the last call.
    // SIZE_MAX fails this test, so a fresh iterator goes on to the loop.
    if (it.current < m_results.size()) {
        auto& images = m_results[it.current]->m_images;
        if (it.nextImage < images.size())
            return images[it.nextImage++];
    }
    // Results without images are passed over. At the end, current stays on the last one visited,
    // so a later call finds images appended to it.
    while (it.nextResult < m_results.size()) {
        it.current = it.nextResult++;
        it.nextImage = 0;
        auto& images = m_results[it.current]->m_images;
        if (!images.empty())
            return images[it.nextImage++];
    }
    return nullptr;
}

CTimImage* CReadResultList::GetImage(size_t index) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& r : m_results) {
        if (index < r->m_images.size())
            return r->m_images[index];
        // Cannot wrap: index is at least this size here.
        index -= r->m_images.size();
    }
    return nullptr;
}

void CReadResultList::CountByDepth(size_t counts[4]) const
{
    std::lock_guard lock(m_mutex);
    counts[0] = counts[1] = counts[2] = counts[3] = 0;
    for (const auto& r : m_results)
        for (const auto& image : r->m_images) {
            // 4, 8, 16 and 24 give 0, 1, 2 and 3; a depth outside the four slots is not counted.
            const int slot = image->m_layout.depth / 8;
            if (slot >= 0 && slot < 4)
                ++counts[slot];
        }
}

}  // namespace quarn
