#include "document/QuarnDoc.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/WaitCursor.h"
#include "image/PicSize.h"
#include "platform/File.h"
#include "reader/FileList.h"
#include "reader/ReRead.h"
#include "res/Strings.h"

namespace quarn {
namespace {

// The file list holds full paths: a collection stores them and the detail
// view reads each image again from its path long after the read, so a path
// typed relative to the shell's folder is made full while that folder is
// still the one it was typed in. Already full paths stay exactly as given.
std::string FullPath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

// One trailing separator goes; the root stays "/" so that its files are
// "/name", not "//name".
std::string WithoutTrailingSeparator(std::string folder)
{
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace

CQuarnDoc::CQuarnDoc()
{
    LoadSettings(m_set);
    SetPicSize(static_cast<int>(m_set.picSize));
    AddCommands();
}

CQuarnDoc::~CQuarnDoc()
{
    // The reader appends to the lists cleared below.
    m_reader.Stop();
    SaveSettings(m_set);
    ClearContents();
}

// --- state -----------------------------------------------------------------

void CQuarnDoc::ClearContents()
{
    m_results.RemoveAll();
    m_fileList.clear();
    m_folderList.clear();
    m_currentImage.Clear();
    m_nSelection = -1;
    m_marks.Clear();
    m_chosenPalettes.clear();
    m_ownClut = CClutSnapshot();
}

void CQuarnDoc::Clear()
{
    ClearContents();
    UpdateAllViews(HINT_CLEAR);
}

void CQuarnDoc::ClearUnlessAdding()
{
    if (m_set.picAdd == 0)
        Clear();
}

void CQuarnDoc::BeginReading()
{
    UpdateAllViews(HINT_LAYOUT);
    m_reader.IdleEvent().Reset();
    UpdateAllViews(HINT_START_READING);
}

void CQuarnDoc::StartReader()
{
    std::vector<CReadItem> items;
    items.reserve(m_fileList.size() + m_folderList.size());
    size_t folder = 0;
    for (size_t i = 0; i <= m_fileList.size(); ++i) {
        for (; folder < m_folderList.size() && m_folderList[folder].at <= i; ++folder)
            items.push_back(CReadItem{m_folderList[folder].folder, true, m_folderList[folder].options});
        if (i < m_fileList.size())
            items.push_back(CReadItem{std::move(m_fileList[i]), false, {}});
    }
    m_fileList.clear();
    m_folderList.clear();
    m_reader.Start(std::move(items), ScanOptions());
}

std::vector<std::string> CQuarnDoc::WaitingFiles() const
{
    std::vector<std::string> files;
    size_t folder = 0;
    for (size_t i = 0; i <= m_fileList.size(); ++i) {
        for (; folder < m_folderList.size() && m_folderList[folder].at <= i; ++folder)
            EnumerateFolder(m_folderList[folder].folder, m_folderList[folder].options, files);
        if (i < m_fileList.size())
            files.push_back(m_fileList[i]);
    }
    return files;
}

void CQuarnDoc::StopReading()
{
    {
        CWaitCursor wait(m_ui);
        m_reader.Stop();
    }
    UpdateAllViews(HINT_STOP_READING);
}

void CQuarnDoc::OnReaderNews()
{
    const CReadNews news = m_reader.TakeNews();
    if (news.imagesAdded)
        UpdateAllViews(HINT_IMAGES_ADDED);
    if (news.ended)
        UpdateAllViews(HINT_READ_ENDED);
}

// --- the current image ------------------------------------------------------

void CQuarnDoc::SelectImage(int index)
{
    if (index == m_nSelection)
        return;
    CWaitCursor wait(m_ui);
    m_nSelection = index;
    m_nPalette = 0;
    LoadCurrentImage();
    UpdateAllViews(HINT_SELECTION);
}

void CQuarnDoc::LoadCurrentImage()
{
    CReReadRequest request;
    if (m_nSelection >= 0) {
        // Only what the read needs is taken under the lock: the reader may be
        // appending meanwhile, and the file is read without holding it up.
        auto lock = m_results.Lock();
        CImageIterator& it = m_results.m_viewIterator;
        const CTimImage* record = nullptr;
        if (m_results.SeekImage(it, static_cast<size_t>(m_nSelection)))
            record = m_results.GetNextImage(it);
        if (record)
            request = ReReadRequestOf(*record);
    }
    // A file rewritten since the scan may hold another image at the same
    // place; only the image the grid shows is taken.
    ReReadImage(request, m_currentImage);
    m_ownClut.Take(m_currentImage);
    if (ApplyChosenPalette(m_currentImage))
        m_nPalette = 0;
    // The read leaves the first palette in the bitmap.
    if (m_nPalette != 0)
        ApplyPalette();
    if (m_set.mask != 0)
        m_currentImage.MakeMask(m_nPalette);
}

void CQuarnDoc::ApplyPalette()
{
    // A stale index (say, from a record that changed under us) must still
    // not show a row the image does not have.
    CTimImage& image = m_currentImage;
    if (image.m_pBitmap && m_nPalette >= 0 && m_nPalette < image.m_layout.clutRows)
        image.SetPalette(m_nPalette);
}

void CQuarnDoc::SetPalette(int row)
{
    CWaitCursor wait(m_ui);
    m_nPalette = row;
    ApplyPalette();
    if (m_set.mask != 0)
        m_currentImage.MakeMask(m_nPalette);
    UpdateAllViews(HINT_PALETTE);
}

void CQuarnDoc::SetMask(bool on)
{
    CWaitCursor wait(m_ui);
    m_set.mask = on ? 1 : 0;
    if (on)
        m_currentImage.MakeMask(m_nPalette);
    UpdateAllViews(HINT_MASK);
}

void CQuarnDoc::SetPicSize(int picSize)
{
    if (picSize < 0 || picSize > kMaxPicSize)
        picSize = 0;
    m_set.picSize = static_cast<uint32_t>(picSize);
    m_nThumbWidth = m_nThumbHeight = ThumbBoxOf(picSize);
}

void CQuarnDoc::ApplyOptions(const COptionValues& values)
{
    const int oldSize = static_cast<int>(m_set.picSize);
    m_set.readMB = values.readMB;
    m_set.picAdd = values.picAdd != 0 ? 1 : 0;
    if (values.picSize == oldSize)
        return;
    // A drop can start a read while the dialog is up; clearing then would pull
    // the lists from under the reader, so the size stays as it was.
    if (!IsIdle())
        return;
    if (!m_ui || !m_ui->AskYesNo(LoadStringText(str::ClearForNewSize)))
        return;
    // The size first: the grid lays itself out again on the clear's hint.
    SetPicSize(values.picSize);
    Clear();
}

CEnvironmentValues CQuarnDoc::EnvironmentValues() const
{
    CEnvironmentValues v;
    v.windowSave = m_ui ? m_ui->WindowSave() : 1;
    v.backColour = m_set.infoBackColor;
    std::copy(std::begin(m_set.customColors), std::end(m_set.customColors), v.customColours);
    return v;
}

void CQuarnDoc::ApplyEnvironment(const CEnvironmentValues& values)
{
    if (m_ui)
        m_ui->SetWindowSave(values.windowSave);
    if (values.backColour != m_set.infoBackColor) {
        m_set.infoBackColor = values.backColour;
        if (m_ui)
            m_ui->RepaintMainWindow();
    }
    std::copy(std::begin(values.customColours), std::end(values.customColours), m_set.customColors);
}

int CQuarnDoc::ZoomIndex() const
{
    for (size_t i = 0; i < kZoomSteps.size(); ++i) {
        if (kZoomSteps[i] == m_dZoom)
            return static_cast<int>(i);
    }
    return -1;
}

CScanOptions CQuarnDoc::ScanOptions() const
{
    CScanOptions options;
    options.readMB = ClampReadMB(static_cast<int>(std::min<uint32_t>(m_set.readMB, 1024)));
    options.thumbWidth = m_nThumbWidth;
    options.thumbHeight = m_nThumbHeight;
    options.dumpFolder = m_set.dumpFolder;
    options.clut = m_set.noClut ? ClutRule::optional : ClutRule::required;
    return options;
}

// --- filling the file list ---------------------------------------------------
// The reader walks the file list while it runs, so nothing is appended unless
// the document is idle.

void CQuarnDoc::OpenCommandLine(const std::string& text)
{
    if (!IsIdle())
        return;
    {
        CWaitCursor wait(m_ui);
        for (const std::string& piece : SplitCommandLine(text))
            AddArgument(piece);
    }
    if (HasWaitingReads())
        BeginReading();
}

void CQuarnDoc::OpenArguments(const std::vector<std::string>& paths)
{
    if (!IsIdle())
        return;
    {
        CWaitCursor wait(m_ui);
        for (const std::string& path : paths) {
            if (!path.empty())
                AddArgument(path);
        }
    }
    if (HasWaitingReads())
        BeginReading();
}

void CQuarnDoc::AddArgument(const std::string& path)
{
    const std::string full = FullPath(path);
    // A folder is read as Open Folder reads one, with the browse options as
    // they are stored; the options and the folder last chosen stay.
    std::error_code ec;
    if (std::filesystem::is_directory(full, ec))
        AddFolder(WithoutTrailingSeparator(full));
    else
        m_fileList.push_back(full);
}

void CQuarnDoc::OpenDroppedFiles(const std::vector<std::string>& paths)
{
    const bool any = std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return !p.empty(); });
    if (!any || !IsIdle())
        return;
    ClearUnlessAdding();
    {
        // A dropped folder is read as one on the command line: its files with
        // the stored browse options, which can take a while to list.
        CWaitCursor wait(m_ui);
        for (const std::string& path : paths) {
            std::error_code ec;
            if (path.empty())
                continue;
            if (std::filesystem::is_directory(path, ec))
                AddFolder(WithoutTrailingSeparator(path));
            else
                m_fileList.push_back(path);
        }
    }
    if (HasWaitingReads())
        BeginReading();
}

void CQuarnDoc::AddFolder(const std::string& folder)
{
    CFolderOptions options;
    options.subFolder = m_set.subFolder != 0;
    options.ext = m_set.ext != 0;
    options.mov = m_set.mov != 0;
    options.str = m_set.str != 0;
    m_folderList.push_back(CWaitingFolder{m_fileList.size(), folder, options});
}

void CQuarnDoc::OnFileOpen()
{
    if (!m_ui || !IsIdle())
        return;
    std::vector<std::string> paths;
    if (!m_ui->ChooseOpenFiles(paths))
        return;
    paths.erase(std::remove(paths.begin(), paths.end(), std::string()), paths.end());
    if (paths.empty())
        return;
    ClearUnlessAdding();
    m_fileList.insert(m_fileList.end(), paths.begin(), paths.end());
    BeginReading();
}

void CQuarnDoc::OnOpenFolder()
{
    if (!m_ui || !IsIdle())
        return;
    std::string folder = FolderPath();
    CFolderPanelValues values;
    values.subFolder = m_set.subFolder != 0;
    values.ext = m_set.ext != 0;
    values.mov = m_set.mov != 0;
    values.str = m_set.str != 0;
    m_browseOptions = values;
    if (!m_ui->ChooseFolder(folder, m_browseOptions))
        return;  // cancelled: every setting stays as it was

    m_set.subFolder = m_browseOptions.subFolder ? 1 : 0;
    m_set.ext = m_browseOptions.ext ? 1 : 0;
    m_set.mov = m_browseOptions.mov ? 1 : 0;
    m_set.str = m_browseOptions.str ? 1 : 0;
    std::vector<uint8_t> list = MakeFolderItemList(folder);
    if (!list.empty())
        m_set.folder = std::move(list);
    else
        folder.clear();  // not an absolute path: nothing to enumerate
    folder = WithoutTrailingSeparator(std::move(folder));
    {
        CWaitCursor wait(m_ui);
        ClearUnlessAdding();
        if (!folder.empty())
            AddFolder(folder);
    }
    BeginReading();
}

std::string CQuarnDoc::FolderPath() const
{
    std::string path;
    FolderFromItemList(m_set.folder, path);
    return path;
}

size_t CQuarnDoc::GetIdListSize(const uint8_t* list, size_t bufferSize)
{
    return ItemListSize(list, bufferSize);
}

// --- help --------------------------------------------------------------------

std::string CQuarnDoc::HelpFilePath()
{
    std::error_code ec;
    const std::string program = OwnExecutablePath();
    // A program in the root folder, or one that cannot tell where it is,
    // leaves "" here, and the page is "/Quarn.html".
    std::string folder = program.empty() ? std::string() : FolderOf(program);
    if (folder == "/")
        folder.clear();
    const std::string beside = FormatText(LoadStringText(str::HelpPath), folder);
    // An installed program keeps its page in the data folder of its prefix;
    // a missing page is reported as the one beside the program.
    const size_t parent = folder.rfind('/');
    if (!std::filesystem::is_regular_file(beside, ec) && parent != std::string::npos) {
        const std::string installed =
            FormatText(LoadStringText(str::HelpPath), folder.substr(0, parent) + "/share/quarn");
        if (std::filesystem::is_regular_file(installed, ec))
            return installed;
    }
    return beside;
}

void CQuarnDoc::OnHelp()
{
    const std::string path = HelpFilePath();
    // The desktop's opener is started detached and cannot tell us that the
    // file is missing, so look first.
    std::error_code ec;
    const bool present = std::filesystem::is_regular_file(path, ec);
    const bool opened = present && m_ui && m_ui->OpenWithDesktop(path);
    if (!opened && m_ui)
        m_ui->ShowMessage(FormatText(LoadStringText(str::HelpFailed), path));
}

// --- commands ----------------------------------------------------------------

void CQuarnDoc::AddCommands()
{
    CCommandTable& table = m_commandTable;
    const auto idle = [this] { return IsIdle(); };
    const auto idleWithResults = [this] { return IsIdle() && m_results.GetResultCount() > 0; };
    const auto idleWithImages = [this] { return IsIdle() && m_results.HasImages(); };
    const auto hint = [this](int what) {
        CWaitCursor wait(m_ui);
        UpdateAllViews(what);
    };

    table.Add(cmd::FileOpen, {EnabledWhen(idle), [this] { OnFileOpen(); }});
    table.Add(cmd::OpenFolder, {EnabledWhen(idle), [this] { OnOpenFolder(); }});
    table.Add(cmd::OpenCollection, {EnabledWhen(idle), [this] { OnOpenCollection(); }});
    table.Add(cmd::SaveCollection, {EnabledWhen(idleWithResults), [this] { OnSaveCollection(); }});
    table.Add(cmd::AbortReading, {EnabledWhen([this] { return !IsIdle(); }),
                              [this] { StopReading(); }});
    table.Add(cmd::ClearImages, {EnabledWhen(idleWithImages), [this] { Clear(); }});
    table.Add(cmd::SlideShow, {EnabledWhen(idleWithImages), [this] { OnSlideShow(); }});
    table.Add(cmd::SlideSettings, {{}, [this] { OnSlideSettings(); }});
    table.Add(cmd::HelpTopics, {{}, [this] { OnHelp(); }});
    AddPaletteCommands();

    const auto hasPalettes = [this] { return HasCurrentBitmap() && m_currentImage.m_layout.clutRows >= 2; };
    table.Add(cmd::PrevPalette, {EnabledWhen([this, hasPalettes] { return hasPalettes() && m_nPalette > 0; }),
                             [this] { SetPalette(m_nPalette - 1); }});
    // "< rows" rather than "!= rows - 1": an index past the end must not move further out.
    table.Add(cmd::NextPalette,
          {EnabledWhen([this, hasPalettes] { return hasPalettes() && m_nPalette + 1 < m_currentImage.m_layout.clutRows; }),
           [this] { SetPalette(m_nPalette + 1); }});
    table.Add(cmd::Mask, {CheckedWhen([this] { return m_set.mask != 0; }), [this] { SetMask(m_set.mask == 0); }});
    table.Add(cmd::ScrollDraw, {CheckedWhen([this] { return m_set.scrollDraw != 0; }),
                            [this] { m_set.scrollDraw = m_set.scrollDraw == 0 ? 1 : 0; }});

    const auto zoomBy = [this, hint](int steps) {
        const int next = ZoomIndex() + steps;
        if (ZoomIndex() < 0 || next < 0 || next >= static_cast<int>(kZoomSteps.size()))
            return;
        m_dZoom = kZoomSteps[static_cast<size_t>(next)];
        hint(HINT_ZOOM);
    };
    table.Add(cmd::ZoomIn, {EnabledWhen([this] { return m_dZoom != kZoomSteps.back(); }), [zoomBy] { zoomBy(1); }});
    table.Add(cmd::ZoomOut, {EnabledWhen([this] { return m_dZoom != kZoomSteps.front(); }), [zoomBy] { zoomBy(-1); }});
    table.AddRange(
        cmd::Zoom25, cmd::Zoom400,
        [this](unsigned id, CCmdUI& ui) { ui.SetCheck(ZoomIndex() == static_cast<int>(id - cmd::Zoom25)); },
        [this, hint](unsigned id) {
            // Sent even when the step is the zoom already.
            m_dZoom = kZoomSteps[id - cmd::Zoom25];
            hint(HINT_ZOOM);
        });
}

}  // namespace quarn
