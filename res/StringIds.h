// String table ids, by name. Commands' prompts are keyed by their cmd:: ids.
#pragma once

namespace quarn::str {

enum : unsigned {
    DocumentStrings = 128,  // the document's name parts, "\n"-separated
    AppTitle = 57344,       // "Quarn": window and message box captions
    StatusIdle = 57345,     // status bar pane 0 when no prompt shows

    CreateFailed = 61204,  // making a file failed; %s: the path

    // A read's outcome: ReadOk, then one text per file exception cause (1 to 14).
    ReadOk = 61205,
    ReadErrorGeneric = 61206,
    ReadErrorNotFound = 61207,
    ReadErrorBadPath = 61208,
    ReadErrorTooManyOpen = 61209,
    ReadErrorAccessDenied = 61210,
    ReadErrorBadHandle = 61211,
    ReadErrorRemoveCurrentFolder = 61212,
    ReadErrorFolderFull = 61213,
    ReadErrorBadSeek = 61214,
    ReadErrorHardIo = 61215,
    ReadErrorSharing = 61216,
    ReadErrorLocked = 61217,
    ReadErrorDiskFull = 61218,
    ReadErrorEndOfFile = 61219,

    CollectionLoadFailed = 61220,
    CollectionSaveFailed = 61221,
    HelpFailed = 61222,              // %s: the help file's path
    DesktopWallpaperFailed = 61223,  // %s: the bitmap's path
    WallpaperFile = 61224,           // %s: the data folder
    HelpPath = 61225,                // %s: the folder of the help file
    WallpaperFailed = 61226,         // %s: the cause
    ClearForNewSize = 61227,         // a new thumbnail size clears every image: Yes/No
    SaveFilter = 61228,
    OpenFilter = 61229,
    CollectionFilter = 61230,
    OpenFolderTitle = 61231,
    OpenFolderPrompt = 61232,
    UnknownExtension = 61233,  // %s: the path

    // The information strip: the five labels, then the five value formats.
    LabelFileName = 61240,
    LabelPosition = 61241,
    LabelSize = 61242,
    LabelColours = 61243,
    LabelPalettes = 61244,
    FormatPosition = 61245,
    FormatSize = 61246,
    FormatColours = 61247,
    FormatPalettes = 61248,

    // Read outcomes of disc images, the file exception causes 15 to 18.
    ReadErrorChdVersion = 61250,
    ReadErrorChdNeedsParent = 61251,
    ReadErrorChdNotACd = 61252,
    ReadErrorChdDamaged = 61253,
};

}  // namespace quarn::str
