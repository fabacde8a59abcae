/*
 * Looks up the user-visible texts by numeric id in one constant table and shapes them for display.
 * LoadStringText does the search; the command and read-error functions call it with a command id
 * or an id computed from a cause code. A command's entry carries two texts in one string, split at
 * its first newline. FormatNumber and FormatText work on their arguments alone, so a looked-up
 * format is passed to FormatText with values already turned into strings.
 */
#include "res/Strings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "res/CommandIds.h"
#include "res/StringIds.h"

namespace quarn {
namespace {

// One row of the table. The text is a string literal, so LoadStringText can hand out the pointer
// without a copy and callers must not free it.
struct Entry {
    unsigned id;
    const char* text;
};

// Sorted by id (the names are in res/CommandIds.h and res/StringIds.h);
// LoadStringText searches it.
constexpr Entry kStrings[] = {
    {str::DocumentStrings, "Quarn\n\nQuarn\n\n\nQuarn.Document\nQuarn Document"},
    {cmd::AbortReading, "ファイルの読み込みを中断する。\n読み込みの中断"},
    {cmd::ScrollDraw, "描画しながらスクロールを行う。\n描画スクロール"},
    {cmd::OpenFolder, "フォルダ単位でファイルを開く\nフォルダで開く"},
    {cmd::PrevPalette, "前のパレットを表示する\n前パレット"},
    {cmd::NextPalette, "次のパレットを表示する\n次パレット"},
    {cmd::Options, "オプション設定を行う\nオプション設定"},
    {cmd::ClearImages, "読み込んでいる画像を全てクリアします。\n画像のクリア"},
    {cmd::Wallpaper, "表示している画像を壁紙に設定する\n壁紙に設定"},
    {cmd::CountImages, "表示中の総画像数の表示\n表示中の総画像数"},
    {cmd::ReadResults, "ファイルの読み込み結果を表示する。\n読み込み結果表示"},
    {cmd::Zoom25, "25%\n25%"},
    {cmd::Zoom50, "50%\n50%"},
    {cmd::Zoom75, "75%\n75%"},
    {cmd::Zoom100, "100%\n100%"},
    {cmd::Zoom150, "150%\n150%"},
    {cmd::Zoom200, "200%\n200%"},
    {cmd::Zoom400, "400%\n400%"},
    {cmd::ZoomIn, "表示している画像を拡大する\n拡大表示"},
    {cmd::ZoomOut, "表示している画像を縮小する\n縮小表示"},
    {cmd::HelpTopics, "ヘルプファイルを表示する。\nヘルプの表示"},
    {cmd::Mask, "透過色の透明化処理の切り替えを行う\n透過処理"},
    {cmd::BackColour, "背景色を変更する\n背景色変更"},
    {cmd::Environment, "環境設定を行う。\n環境設定"},
    {cmd::SlideShow, "スライドショーを表示する\nスライドショーの表示"},
    {cmd::SlideSettings, "スライドショーの設定を行う。\nスライドショー設定"},
    {cmd::SaveCollection, "コレクションファイルを保存\nコレクションを保存"},
    {cmd::OpenCollection, "コレクションファイルを開く\nコレクションを開く"},
    {cmd::ExportAll, "読み込んだすべての画像をフォルダに書き出す\nすべての画像を書き出す"},
    {cmd::ExportFile, "表示中の画像と同じファイルの画像をフォルダに書き出す\nこのファイルの画像を書き出す"},
    {cmd::ExportMarked, "印を付けた画像をフォルダに書き出す\n選んだ画像を書き出す"},
    {cmd::NoClut, "次の読み込みから、CLUT を持たない 4/8-bit 画像も探す\nパレットなしの画像も探す"},
    {cmd::ChoosePalette, "CLUT 行を選んで画像のパレットにする\nパレットを選ぶ"},
    {cmd::VramMap, "VRAM 上の画像と CLUT の配置を表示する\nVRAMマップ"},
    {str::AppTitle, "Quarn"},
    {str::StatusIdle, " "},
    {cmd::FileOpen, "ファイルを開く\n開く"},
    {cmd::FileSave, "表示中の画像をファイルに保存\n保存"},
    {cmd::EditCopy, "表示されている画像をクリップボードに保存\nコピー"},
    {cmd::AppAbout, "バージョン情報を表示\nバージョン情報"},
    {cmd::AppExit, "アプリケーションの終了\n終了"},
    {str::CreateFailed, "ファイルの作成に失敗しました\n%s"},
    {str::ReadOk, "正常に読み込みました"},
    {str::ReadErrorGeneric, "ファイル未定義エラー"},
    {str::ReadErrorNotFound, "ファイルが見つかりません"},
    {str::ReadErrorBadPath, "パス名が不正です"},
    {str::ReadErrorTooManyOpen, "オープンファイル数が超過しています"},
    {str::ReadErrorAccessDenied, "アクセス禁止のファイルです"},
    {str::ReadErrorBadHandle, "不正ファイルハンドルを使用しています"},
    {str::ReadErrorRemoveCurrentFolder, "作業中ディレクトリの削除はできません"},
    {str::ReadErrorFolderFull, "ディレクトリがいっぱいです"},
    {str::ReadErrorBadSeek, "ファイルポインタ設定エラー"},
    {str::ReadErrorHardIo, "ドライブが見つかりません"},
    {str::ReadErrorSharing, "他プロセスが使用しています"},
    {str::ReadErrorLocked, "ロック済み領域のロック要求です"},
    {str::ReadErrorDiskFull, "ディスクがいっぱいです"},
    {str::ReadErrorEndOfFile, "ファイルの終わりに到達しました"},
    {str::CollectionLoadFailed, "コレクションの読み込みに失敗しました。"},
    {str::CollectionSaveFailed, "コレクションの書き込みに失敗しました。"},
    {str::HelpFailed, "ヘルプファイルのオープンに失敗しました。\n%s"},
    {str::DesktopWallpaperFailed, "デスクトップの壁紙を変更できませんでした。\n%s"},
    {str::WallpaperFile, "%s/Quarn壁紙.bmp"},
    {str::HelpPath, "%s/Quarn.html"},
    {str::WallpaperFailed, "壁紙の設定に失敗しました。\n%s"},
    {str::ClearForNewSize, "画像サイズの変更が行われましたので画像を全てクリアします。よろしいですか？\n（「いいえ」を選択した場合は画像サイズの変更は行われません）"},
    {str::SaveFilter, "Windows ビットマップファイル(*.bmp)|*.bmp|Tim形式画像ファイル(*.tim)|*.tim||"},
    {str::OpenFilter, "全てのﾌｧｲﾙ (*.*)|*.*|Tim形式画像ファイル (*.tim)|*.tim||"},
    {str::CollectionFilter, "Quarn コレクションファイル(*.col)|*.col||"},
    {str::OpenFolderTitle, "フォルダで開く"},
    {str::OpenFolderPrompt, "フォルダを選択してください"},
    {str::UnknownExtension, "この形式では保存できません。保存できるのは .bmp、.tim と .png のファイルです。\n%s"},
    {str::LabelFileName, "ファイル名："},
    {str::LabelPosition, "画像位置："},
    {str::LabelSize, "画像サイズ："},
    {str::LabelColours, "色数："},
    {str::LabelPalettes, "パレット数："},
    {str::FormatPosition, "%s byte"},
    {str::FormatSize, "%d×%d ( %d%% )"},
    {str::FormatColours, "%d-bit color ( %s色 )"},
    {str::FormatPalettes, "%d ( %d )"},
    {str::ReadErrorChdVersion, "このバージョンのCHDファイルは読み込めません"},
    {str::ReadErrorChdNeedsParent, "親CHDファイルが必要なため読み込めません"},
    {str::ReadErrorChdNotACd, "CDイメージではないCHDファイルです"},
    {str::ReadErrorChdDamaged, "CHDファイルのデータが壊れています"},
};

}  // namespace

const char* LoadStringText(unsigned id)
{
    // Binary search for the first row whose id is not below the wanted one. It relies on ascending
    // ids: a row added out of place can become unfindable, with no sign but an empty text.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, unsigned v) { return e.id < v; });
    // For an id in a gap the search stops at the next higher row, for example at 61250 when asked
    // for 61249, so the id has to be compared again.
    if (it != std::end(kStrings) && it->id == id)
        return it->text;
    return "";
}

std::string CommandPrompt(unsigned id)
{
    const std::string text = LoadStringText(id);
    // A text without a newline comes back whole, because find gives npos and substr then takes the
    // rest.
    return text.substr(0, text.find('\n'));
}

std::string CommandToolTip(unsigned id)
{
    const std::string text = LoadStringText(id);
    const size_t nl = text.find('\n');
    // Without a newline there is no tool tip, so the result is empty rather than the prompt
    // repeated.
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

std::string GetReadErrorText(int32_t cause)
{
    // Causes map to ids by offset: cause 3 gives 61205 + 3 = 61208, ReadErrorBadPath. Renumbering
    // those ids would pair causes with the wrong texts. The range is checked before the cast, so a
    // negative cause does not become a huge id.
    if (cause >= 1 && cause <= 14)
        return LoadStringText(str::ReadOk + static_cast<unsigned>(cause));
    // Disc images refused or damaged (the causes of reader/ChdFile.h).
    if (cause >= 15 && cause <= 18)
        return LoadStringText(str::ReadErrorChdVersion + static_cast<unsigned>(cause - 15));
    return LoadStringText(str::ReadOk);
}

std::string FormatNumber(int64_t value)
{
    const bool negative = value < 0;
    // Work on the magnitude as unsigned so that the lowest value does not overflow.
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(mag);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        // Counts the digits still to come; a comma follows where that is a multiple of three but
        // not zero. 1234567 gets one after the 1 (left 6) and one after the 4 (left 3), giving
        // 1,234,567.
        const size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return negative ? "-" + out : out;
}

std::string FormatText(const char* format, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    // Arguments are taken from left to right and not scanned again, so a '%' inside a path stays
    // as it is. "%d×%d ( %d%% )" with 320, 240 and 50 gives "320×240 ( 50% )".
    for (const char* p = format; *p; ++p) {
        // After a final '%', p[1] is the terminating NUL, so that '%' matches neither pair and is
        // copied as an ordinary character.
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
            if (next != args.end())
                out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace quarn
