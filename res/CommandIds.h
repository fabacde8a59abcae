// Command identifiers, shared by menus, accelerators, the tool bar and the handlers.
#pragma once

namespace quarn::cmd {

enum : unsigned {
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    EditCopy = 57634,
    AppAbout = 57664,
    AppExit = 57665,
    NextPane = 57680,
    PrevPane = 57681,

    AbortReading = 32771,
    GridRight = 32772,
    GridLeft = 32773,
    GridUp = 32774,
    GridDown = 32775,
    ScrollDraw = 32776,
    GridHome = 32777,
    GridEnd = 32778,
    GridPageUp = 32779,
    GridPageDown = 32780,
    OpenFolder = 32781,
    PrevPalette = 32782,
    NextPalette = 32783,
    Options = 32786,
    ClearImages = 32787,
    Wallpaper = 32788,
    CountImages = 32789,
    ReadResults = 32791,
    // The zoom steps, one id each in step order (the document's kZoomSteps).
    Zoom25 = 32793,
    Zoom50 = 32794,
    Zoom75 = 32795,
    Zoom100 = 32796,
    Zoom150 = 32797,
    Zoom200 = 32798,
    Zoom400 = 32799,
    ZoomIn = 32800,
    ZoomOut = 32801,
    HelpTopics = 32802,
    Mask = 32803,
    BackColour = 32804,
    Environment = 32805,
    SlideShow = 32806,
    SlideSettings = 32807,
    SaveCollection = 32808,
    OpenCollection = 32809,

    // Writing many images into a folder.
    ExportAll = 32820,
    ExportFile = 32821,
    ExportMarked = 32822,

    // Our own: images without a CLUT, choosing a palette, the VRAM map.
    NoClut = 32830,
    ChoosePalette = 32831,
    VramMap = 32832,
};

}  // namespace quarn::cmd
