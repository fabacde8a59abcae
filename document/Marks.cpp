/*
 * Grows the marks only as far as the highest index touched and adjusts the count with each flip,
 * so the two must change together.
 */
#include "document/Marks.h"

#include <utility>

namespace quarn {

void CImageMarks::Toggle(size_t index)
{
    if (index >= m_marks.size())
        m_marks.resize(index + 1, false);
    m_marks[index] = !m_marks[index];
    m_count += m_marks[index] ? 1 : -1;
}

void CImageMarks::MarkRange(size_t first, size_t last)
{
    if (first > last)
        std::swap(first, last);
    if (last >= m_marks.size())
        m_marks.resize(last + 1, false);
    for (size_t i = first; i <= last; ++i) {
        // An index already marked is skipped, or overlapping ranges would count it twice.
        if (!m_marks[i]) {
            m_marks[i] = true;
            ++m_count;
        }
    }
}

void CImageMarks::MarkAll(size_t count)
{
    // With 0, count - 1 would wrap to the largest size_t.
    if (count > 0)
        MarkRange(0, count - 1);
}

void CImageMarks::Clear()
{
    m_marks.clear();
    m_count = 0;
}

}  // namespace quarn
