// Palettes chosen for images that the file does not pair with one, or that
// the user wants to see with another CLUT row.
#include "document/QuarnDoc.h"

#include "document/WaitCursor.h"
#include "reader/VramInfo.h"

namespace quarn {

bool CQuarnDoc::CanChoosePalette() const
{
    const int depth = m_currentImage.m_layout.depth;
    return HasCurrentBitmap() && (depth == 4 || depth == 8) && m_currentImage.m_source.result != nullptr;
}

std::vector<CClutRowEntry> CQuarnDoc::PaletteRows()
{
    // Only while no read runs: the reader appends to the same lists.
    if (IsIdle()) {
        CWaitCursor wait(m_ui);
        FillVramInfo(m_results);
    }
    return ListClutRows(m_results, m_currentImage.m_source.result);
}

const CPaletteChoice* CQuarnDoc::ChosenPalette(const CReadResult* result, int32_t number) const
{
    const auto it = m_chosenPalettes.find({result, number});
    return it == m_chosenPalettes.end() ? nullptr : &it->second;
}

bool CQuarnDoc::ApplyChosenPalette(CTimImage& image) const
{
    const CPaletteChoice* choice = ChosenPalette(image.m_source.result, image.m_source.number);
    if (!choice || !image.m_pBitmap)
        return false;
    BorrowPalette(image, choice->colours);
    return true;
}

CPaletteChoice CQuarnDoc::ShownPalette() const
{
    if (const CPaletteChoice* choice = ChosenPalette(m_currentImage.m_source.result, m_currentImage.m_source.number))
        return *choice;
    CPaletteChoice own;
    own.source = m_currentImage.m_source.result;
    own.number = m_currentImage.m_source.number;
    own.row = m_nPalette;
    return own;
}

namespace {

bool IsOwnRow(const CPaletteChoice& choice, const CTimImage& image)
{
    // A 4-bit image's own row from another column is a palette like any other.
    return choice.source == image.m_source.result && choice.number == image.m_source.number && choice.start == 0;
}

}  // namespace

void CQuarnDoc::PreviewPalette(const CPaletteChoice& choice)
{
    if (!CanChoosePalette())
        return;
    if (IsOwnRow(choice, m_currentImage) || choice.Empty()) {
        m_ownClut.Restore(m_currentImage, choice.row);
        SetPalette(choice.row);
        return;
    }
    BorrowPalette(m_currentImage, choice.colours);
    SetPalette(0);
}

void CQuarnDoc::ChoosePalette(const CPaletteChoice& choice)
{
    if (!CanChoosePalette())
        return;
    const std::pair<const CReadResult*, int32_t> key{m_currentImage.m_source.result, m_currentImage.m_source.number};
    if (IsOwnRow(choice, m_currentImage) || choice.Empty())
        m_chosenPalettes.erase(key);
    else
        m_chosenPalettes[key] = choice;
    PreviewPalette(choice);
}

void CQuarnDoc::AddPaletteCommands()
{
    CCommandTable& t = m_commandTable;
    t.Add(cmd::NoClut, {CheckedWhen([this] { return m_set.noClut != 0; }),
                        [this] { m_set.noClut = m_set.noClut == 0 ? 1 : 0; }});
}

}  // namespace quarn
