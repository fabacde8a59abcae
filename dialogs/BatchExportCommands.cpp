/*
 * Runs the three commands that export many images. Each has a chooser that returns a count and a
 * test on the image's place in the sequence; RunExport calls it afresh when the command runs and
 * hands the dialog a callback that collects the images once the naming is known.
 */
#include "dialogs/BatchExportCommands.h"

#include "dialogs/ExportDlg.h"
#include "document/Commands.h"
#include "document/QuarnDoc.h"
#include "res/CommandIds.h"

namespace quarn {
namespace {

void RunExport(CQuarnDoc& doc, QWidget* parent, CExportChoice (*choose)(const CQuarnDoc&))
{
    CExportChoice choice = choose(doc);
    if (choice.count == 0)
        return;
    // The palette shown is the current image's; every other image shows its first.
    const int shown = doc.m_nSelection;
    const int palette = doc.m_nPalette;
    // A negative selection means no current image; it is tested before the cast, which would turn
    // -1 into a huge index.
    auto paletteOf = [shown, palette](size_t index) {
        return shown >= 0 && index == static_cast<size_t>(shown) ? palette : 0;
    };
    RunExportDialog(
        doc.m_set, choice.count,
        [&doc, chosen = choice.chosen, paletteOf](ExportNaming naming) {
            // A palette chosen for an image is the one it shows.
            return CollectExportImages(doc.m_results, chosen, naming, paletteOf, [&doc](const CTimImage& record) {
                const CPaletteChoice* choice = doc.ChosenPalette(record.m_source.result, record.m_source.number);
                // An empty vector says that no palette was chosen for this image.
                return choice ? choice->colours : std::vector<uint16_t>();
            });
        },
        parent);
}

}  // namespace

CExportChoice AllImages(const CQuarnDoc& doc)
{
    return {doc.m_results.GetImageCount(), [](size_t) { return true; }};
}

CExportChoice ImagesOfCurrentFile(const CQuarnDoc& doc)
{
    const CReadResult* file = doc.CurrentImage().m_source.result;
    if (!file)
        return {};
    auto lock = doc.m_results.Lock();
    size_t first = 0;
    for (size_t r = 0; r < doc.m_results.GetResultCount(); ++r) {
        const CReadResult* result = doc.m_results.GetResult(r);
        const size_t count = result->m_images.size();
        if (result == file) {
            if (count == 0)
                return {};
            // Places run on through the files: if the first holds 3 images and the current one 5,
            // first is 3, end is 8 and places 3 to 7 are taken. The range is copied, so the test
            // needs no lock later.
            return {count, [first, end = first + count](size_t index) { return index >= first && index < end; }};
        }
        first += count;
    }
    return {};
}

CExportChoice MarkedImages(const CQuarnDoc& doc)
{
    const size_t images = doc.m_results.GetImageCount();
    size_t count = 0;
    // Stops once as many marked images are found as there are marks.
    for (size_t i = 0; i < images && count < doc.m_marks.Count(); ++i)
        count += doc.m_marks.IsMarked(i) ? 1 : 0;
    // The test reads the document's live marks, so the document must outlive the choice, while the
    // count stays as taken here.
    const CImageMarks* marks = &doc.m_marks;
    return {count, [marks](size_t index) { return marks->IsMarked(index); }};
}

void AddBatchExportCommands(CCommandTable& table, CQuarnDoc& doc, QWidget* parent)
{
    table.Add(cmd::ExportAll, {EnabledWhen([&doc] { return doc.IsIdle() && doc.m_results.HasImages(); }),
                               [&doc, parent] { RunExport(doc, parent, AllImages); }});
    // The idle test comes first, so the walk over the results is skipped during a read.
    table.Add(cmd::ExportFile, {EnabledWhen([&doc] { return doc.IsIdle() && ImagesOfCurrentFile(doc).count > 0; }),
                                [&doc, parent] { RunExport(doc, parent, ImagesOfCurrentFile); }});
    table.Add(cmd::ExportMarked, {EnabledWhen([&doc] { return doc.IsIdle() && doc.m_marks.Count() > 0; }),
                                  [&doc, parent] { RunExport(doc, parent, MarkedImages); }});
}

}  // namespace quarn
