// The Open Collection and Save Collection commands.
#include <string>

#include "document/QuarnDoc.h"
#include "document/WaitCursor.h"
#include "image/ReadResult.h"
#include "platform/File.h"
#include "res/Strings.h"

namespace quarn {
namespace {


// A collection saved with another Pic Size holds thumbnails made for another
// box. Each is fitted into the current box the way the scan makes them:
// reduced when larger, centred when smaller. Pic Size itself stays.
void FitThumbnails(CReadResultList& list, int box)
{
    CImageIterator it;
    list.SeekImage(it, 0);
    while (CTimImage* image = list.GetNextImage(it))
        image->MakeThumbnail(box, box);
}

}  // namespace

bool CQuarnDoc::OpenCollection(const std::string& path)
{
    CWaitCursor busy(m_ui);
    CReadResultList loaded;
    if (!loaded.LoadCollection(path))
        return false;
    if (loaded.m_header.picSize != m_set.picSize)
        FitThumbnails(loaded, m_nThumbWidth);
    ClearContents();
    UpdateAllViews(HINT_CLEAR);
    m_results.Swap(loaded);
    UpdateAllViews(HINT_COLLECTION);
    return true;
}

bool CQuarnDoc::SaveCollection(const std::string& path, const std::string& description)
{
    CWaitCursor busy(m_ui);
    return m_results.SaveCollection(path, CutDescription(description), static_cast<int32_t>(m_set.picSize));
}

void CQuarnDoc::OnOpenCollection()
{
    if (!m_ui || !IsIdle())
        return;
    CCollectionChoice choice;
    choice.forOpen = true;
    choice.startFolder = m_strCollectionFolder;
    if (!m_ui->ChooseCollectionFile(choice) || choice.path.empty())
        return;
    m_strCollectionFolder = FolderOf(choice.path);
    // A read may have started while the dialog was up (a drop, a second
    // instance); clearing now would free the lists under the reader.
    if (!IsIdle())
        return;
    if (!OpenCollection(choice.path))
        m_ui->ShowMessage(LoadStringText(str::CollectionLoadFailed));
}

void CQuarnDoc::OnSaveCollection()
{
    if (!m_ui || !IsIdle())
        return;
    CCollectionChoice choice;
    choice.forOpen = false;
    choice.imageCount = m_results.GetImageCount();
    choice.startFolder = m_strCollectionFolder;
    if (!m_ui->ChooseCollectionFile(choice) || choice.path.empty())
        return;
    m_strCollectionFolder = FolderOf(choice.path);
    if (!IsIdle())
        return;
    if (!SaveCollection(choice.path, choice.description))
        m_ui->ShowMessage(LoadStringText(str::CollectionSaveFailed));
}

}  // namespace quarn
