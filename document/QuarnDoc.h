// The one document: settings, the files waiting to be read, the read results,
// the current image, the selection, palette, zoom and the reader's two events.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <cstdint>
#include <string>
#include <vector>

#include "res/CommandIds.h"
#include "document/DocView.h"
#include "document/Marks.h"
#include "document/Reader.h"
#include "document/Settings.h"
#include "document/SlideValues.h"
#include "image/ClutList.h"
#include "image/Palette.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/Event.h"
#include "reader/ReadProgress.h"
#include "reader/ScanEngine.h"

namespace quarn {

// What the collection file dialog is given and gives back.
struct CCollectionChoice {
    bool forOpen = true;
    uint64_t imageCount = 0;  // shown by the save dialog
    std::string startFolder;  // where the dialog starts; empty: the home folder
    std::string path;         // out: the chosen file
    std::string description;  // out, save only: as typed (the document cuts it)
};

// What the document needs from the window side: dialogs, messages and the
// wait cursor. The GUI implements it; tests give a fake.
class IDocumentUi {
public:
    virtual ~IDocumentUi() = default;
    // Open (str::OpenFilter as filter); false when cancelled.
    virtual bool ChooseOpenFile(std::string& path) = 0;
    // Open with several files at once; by default the one of ChooseOpenFile.
    virtual bool ChooseOpenFiles(std::vector<std::string>& paths)
    {
        std::string path;
        if (!ChooseOpenFile(path))
            return false;
        paths = {path};
        return true;
    }
    // Folder chooser with the browse options panel; the options are in/out
    // and only changed on OK. folder holds the last folder (may be empty).
    virtual bool ChooseFolder(std::string& folder, CFolderPanelValues& values) = 0;
    // The collection file dialog with its description panel; false when cancelled.
    virtual bool ChooseCollectionFile(CCollectionChoice& /*choice*/) { return false; }
    virtual void ShowMessage(const std::string& text) = 0;
    // Opens a file with the desktop's default handler; false on failure.
    virtual bool OpenWithDesktop(const std::string& path) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // A question with Yes and No; true for Yes. No is the answer that changes nothing.
    virtual bool AskYesNo(const std::string& /*text*/) { return false; }
    // The main frame's WindowSave, which the environment settings edit.
    virtual uint32_t WindowSave() const { return 1; }
    virtual void SetWindowSave(uint32_t /*value*/) {}
    // Repaints the main window without erasing it (the panes read their colours as they paint).
    virtual void RepaintMainWindow() {}
    // Runs the full-screen slide show over the document's image sequence
    // modally; returns when it ends.
    virtual void RunSlideShow(const CSlideShowParams& /*params*/) {}
    // The slide show settings dialog on a copy of the values; true on OK,
    // with the values as the user left them.
    virtual bool EditSlideSettings(CSlideValues& /*values*/) { return false; }
};

// What the options dialog hands back.
struct COptionValues {
    uint32_t picAdd = 0;
    uint32_t readMB = 1;
    int picSize = 0;
};

// What the environment settings hand to the frame and the document.
struct CEnvironmentValues {
    uint32_t windowSave = 1;
    uint32_t backColour = kSystemWindowColour;
    uint32_t customColours[16] = {};
};

class CQuarnDoc : public CDocument {
public:
    // Loads every setting from the store (see Settings.h).
    CQuarnDoc();
    // Writes every setting back.
    ~CQuarnDoc() override;

    void SetUi(IDocumentUi* ui) { m_ui = ui; }
    IDocumentUi* Ui() const { return m_ui; }

    void ClearContents();
    // ClearContents and hint 0.
    void Clear();
    // Clear when Pic Add is 0.
    void ClearUnlessAdding();
    // Lays the views out, clears the idle event and tells the views to start
    // reading (the grid answers with StartReader).
    void BeginReading();
    bool IsIdle() const { return m_reader.IsIdle(); }

    // --- the read ---
    // The reader: its thread, events and progress block.
    CDocReader& Reader() { return m_reader; }
    const CDocReader& Reader() const { return m_reader; }
    // Hands the waiting files to the reader's thread; the list is empty
    // from then on, ready for the next read.
    void StartReader();
    // Stops a running read and waits for its thread (the wait cursor shows
    // meanwhile), then HINT_STOP_READING to every view.
    void StopReading();
    // On the window's thread, when the reader woke it: the views hear
    // HINT_IMAGES_ADDED for new records and HINT_READ_ENDED once the read is over.
    void OnReaderNews();

    // File-list building. The command-line forms never clear; a relative
    // path is taken from the current folder and appended as a full path, and
    // a folder's files are appended as Open Folder finds them.
    void OpenCommandLine(const std::string& text);
    void OpenArguments(const std::vector<std::string>& paths);
    void OpenDroppedFiles(const std::vector<std::string>& paths);
    // A folder to read with the stored browse options; its files are listed
    // on the reader's thread, where the abort reaches the listing too.
    void AddFolder(const std::string& folder);
    // Something waits to be read: files or folders.
    bool HasWaitingReads() const { return !m_fileList.empty() || !m_folderList.empty(); }
    // What the next read takes, in order, the waiting folders listed now.
    std::vector<std::string> WaitingFiles() const;
    void OnFileOpen();
    void OnOpenFolder();
    void OnHelp();
    void OnSlideShow();
    void OnSlideSettings();
    // The folder last chosen with Open Folder (from the Folder item list), or "".
    std::string FolderPath() const;
    // Where the help file is looked for: beside the program (str::HelpPath), or
    // for an installed program in <prefix>/share/quarn when it is not beside it.
    static std::string HelpFilePath();

    // Size in bytes of an item list, its 2-byte terminator included; walks no
    // further than bufferSize and gives 0 for a malformed list.
    static size_t GetIdListSize(const uint8_t* list, size_t bufferSize);

    // Collections. The commands run the dialog and report failures; the
    // functions below them do the work. A collection that fails to load
    // leaves the document exactly as it was; one that loads replaces what
    // the document holds (hints 0 and 8). False on failure.
    void OnOpenCollection();
    void OnSaveCollection();
    bool OpenCollection(const std::string& path);
    bool SaveCollection(const std::string& path, const std::string& description);
    // Where the collection dialogs start: the folder of the last collection
    // chosen in this run ("" before the first).
    const std::string& CollectionFolder() const { return m_strCollectionFolder; }

    // Export of the current image. False with m_strLastError set on failure.
    // A new file unless the user chose to replace the one at path.
    bool WriteBitmap(const std::string& path, WriteMode mode = WriteMode::CreateNew);
    bool WriteTim(const std::string& path, WriteMode mode = WriteMode::CreateNew);
    // The image's own bytes as they lie in its source file (read again from
    // there), every field as found, where WriteTim writes its positions as 0.
    bool WriteTimAsFound(const std::string& path, WriteMode mode = WriteMode::CreateNew);
    // The display bitmap as shown (its palette), the mask's pixels transparent
    // while transparency is on.
    bool WritePng(const std::string& path, WriteMode mode = WriteMode::CreateNew);
    // The name the save dialog offers: the source's display name without its
    // extension, "_<number>", and "_<palette>" when the image has several CLUT rows.
    std::string DefaultSaveName() const;

    // What the reader needs from the settings (buffer size clamped, thumbnail
    // box, dump folder).
    CScanOptions ScanOptions() const;

    // Zoom steps.
    static constexpr std::array<double, 7> kZoomSteps{0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 4.0};
    // Index of the first step equal to the zoom, or -1.
    int ZoomIndex() const;
    void SetPicSize(int picSize);  // also sets the thumbnail dimensions

    // The options dialog's OK: buffer size and additive reading are taken; a
    // new thumbnail size only after the user agrees to clear every image, and
    // never while a read runs.
    void ApplyOptions(const COptionValues& values);
    // The environment settings' OK or Apply; doing it twice changes nothing more.
    void ApplyEnvironment(const CEnvironmentValues& values);
    // The values the environment settings open with.
    CEnvironmentValues EnvironmentValues() const;

    // --- the current image ---
    // The selected image read again in full from its source, with the
    // palette and the mask applied: what the pane shows and Save, Copy,
    // Wallpaper and any later reader take, whether or not a pane exists.
    const CTimImage& CurrentImage() const { return m_currentImage; }
    // The current image has a display bitmap.
    bool HasCurrentBitmap() const { return m_currentImage.m_pBitmap != nullptr; }
    // Selects the image at `index` of the sequence (-1: none): palette 0, the
    // image read again into the current image, the mask made, then
    // HINT_SELECTION to every view. Selecting the selected image does nothing.
    void SelectImage(int index);
    // Reads the selected image again into the current image with the palette
    // and the mask as they are; sends no hint. An image that cannot be read
    // (missing file, rewritten since the scan) leaves it empty.
    void LoadCurrentImage();
    // The palette row shown: kept within the image's rows, applied to the
    // current image and its mask, then HINT_PALETTE.
    void SetPalette(int row);
    // Transparency on or off: the mask made for the palette shown, then HINT_MASK.
    void SetMask(bool on);

    // A read runs (the reader has not yet set the idle event).
    bool IsReading() const { return !IsIdle(); }

    // --- state, read directly by views, dialogs and the reader ---
    CTimImage m_currentImage;
    std::vector<std::string> m_fileList;
    // Folders waiting to be listed by the reader, each before m_fileList[at].
    struct CWaitingFolder {
        size_t at = 0;
        std::string folder;
        CFolderOptions options;
    };
    std::vector<CWaitingFolder> m_folderList;
    CFolderPanelValues m_browseOptions;  // the panel's values while the chooser runs
    std::string m_strLastError;
    CReadResultList m_results;
    CSettings m_set;
    int m_nThumbWidth = 64;
    int m_nThumbHeight = 64;
    int m_nSelection = -1;
    CImageMarks m_marks;  // images marked in the grid, by place in the sequence
    int m_nPalette = 0;

    // Palettes chosen for images of this read (DocPalette.cpp). A chosen
    // palette stays with its image until the images are cleared: the pane,
    // the exports and the slide show all show it.
    // A 4- or 8-bit image is shown.
    bool CanChoosePalette() const;
    // Every CLUT row of the read, the current image's file first. Records
    // loaded from a collection read their CLUTs from their sources first
    // (only while no read runs).
    std::vector<CClutRowEntry> PaletteRows();
    // The palette the current image shows: the one chosen for it, or its own row.
    CPaletteChoice ShownPalette() const;
    // Shows a palette on the current image without keeping it (the
    // dialog's preview); a row of the image's own CLUT is that palette row.
    void PreviewPalette(const CPaletteChoice& choice);
    // Keeps the palette for the current image and shows it. Its own row is
    // the same as the palette commands.
    void ChoosePalette(const CPaletteChoice& choice);
    // The palette chosen for an image of this read, or null.
    const CPaletteChoice* ChosenPalette(const CReadResult* result, int32_t number) const;
    // Puts the chosen palette (if any) in place of a freshly read image's CLUT.
    bool ApplyChosenPalette(CTimImage& image) const;
    double m_dZoom = 1.0;
    int m_nSheetPage = 0;

private:
    // The document's commands: reading, collections, palette, mask, zoom,
    // help and the slide show.
    void AddCommands();
    void ApplyPalette();
    void AddPaletteCommands();

    std::map<std::pair<const CReadResult*, int32_t>, CPaletteChoice> m_chosenPalettes;
    CClutSnapshot m_ownClut;  // the current image's own CLUT, as read
    void AddArgument(const std::string& path);

    IDocumentUi* m_ui = nullptr;
    std::string m_strCollectionFolder;
    // After the list it appends to, so that it stops before the list goes.
    CDocReader m_reader{m_results};
};

}  // namespace quarn
