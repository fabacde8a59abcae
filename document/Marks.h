// Marks on images of the sequence, for the commands that take several at
// once. Apart from the selection: the current image stays the one selected.
#pragma once

#include <cstddef>
#include <vector>

namespace quarn {

class CImageMarks {
public:
    bool IsMarked(size_t index) const { return index < m_marks.size() && m_marks[index]; }
    size_t Count() const { return m_count; }
    void Toggle(size_t index);
    // Marks every index from first to last, in either order.
    void MarkRange(size_t first, size_t last);
    // Marks the first count images: all of a sequence that long.
    void MarkAll(size_t count);
    void Clear();

private:
    std::vector<bool> m_marks;
    size_t m_count = 0;
};

}  // namespace quarn
