#include "res/Strings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quarn {
namespace {

struct Entry {
    unsigned id;
    const char* text;
};

// Sorted by id; LoadStringText searches it.
constexpr Entry kStrings[] = {
    {128, "Quarn\n\nQuarn\n\n\nQuarn.Document\nQuarn Document"},
    {32771, "ファイルの読み込みを中断する。\n読み込みの中断"},
    {32776, "描画しながらスクロールを行う。\n描画スクロール"},
    {32781, "フォルダ単位でファイルを開く\nフォルダで開く"},
    {32782, "前のパレットを表示する\n前パレット"},
    {32783, "次のパレットを表示する\n次パレット"},
    {32786, "オプション設定を行う\nオプション設定"},
    {32787, "読み込んでいる画像を全てクリアします。\n画像のクリア"},
    {32788, "表示している画像を壁紙に設定する\n壁紙に設定"},
    {32789, "表示中の総画像数の表示\n表示中の総画像数"},
    {32791, "ファイルの読み込み結果を表示する。\n読み込み結果表示"},
    {32793, "25%\n25%"},
    {32794, "50%\n50%"},
    {32795, "75%\n75%"},
    {32796, "100%\n100%"},
    {32797, "150%\n150%"},
    {32798, "200%\n200%"},
    {32799, "400%\n400%"},
    {32800, "表示している画像を拡大する\n拡大表示"},
    {32801, "表示している画像を縮小する\n縮小表示"},
    {32802, "ヘルプファイルを表示する。\nヘルプの表示"},
    {32803, "透過色の透明化処理の切り替えを行う\n透過処理"},
    {32804, "背景色を変更する\n背景色変更"},
    {32805, "環境設定を行う。\n環境設定"},
    {32806, "スライドショーを表示する\nスライドショーの表示"},
    {32807, "スライドショーの設定を行う。\nスライドショー設定"},
    {32808, "コレクションファイルを保存\nコレクションを保存"},
    {32809, "コレクションファイルを開く\nコレクションを開く"},
    {32820, "読み込んだすべての画像をフォルダに書き出す\nすべての画像を書き出す"},
    {32821, "表示中の画像と同じファイルの画像をフォルダに書き出す\nこのファイルの画像を書き出す"},
    {32822, "印を付けた画像をフォルダに書き出す\n選んだ画像を書き出す"},
    {32830, "次の読み込みから、CLUT を持たない 4/8-bit 画像も探す\nパレットなしの画像も探す"},
    {32831, "CLUT 行を選んで画像のパレットにする\nパレットを選ぶ"},
    {32832, "VRAM 上の画像と CLUT の配置を表示する\nVRAMマップ"},
    {57344, "Quarn"},
    {57345, " "},
    {57601, "ファイルを開く\n開く"},
    {57603, "表示中の画像をファイルに保存\n保存"},
    {57634, "表示されている画像をクリップボードに保存\nコピー"},
    {57664, "バージョン情報を表示\nバージョン情報"},
    {57665, "アプリケーションの終了\n終了"},
    {61204, "ファイルの作成に失敗しました\n%s"},
    {61205, "正常に読み込みました"},
    {61206, "ファイル未定義エラー"},
    {61207, "ファイルが見つかりません"},
    {61208, "パス名が不正です"},
    {61209, "オープンファイル数が超過しています"},
    {61210, "アクセス禁止のファイルです"},
    {61211, "不正ファイルハンドルを使用しています"},
    {61212, "作業中ディレクトリの削除はできません"},
    {61213, "ディレクトリがいっぱいです"},
    {61214, "ファイルポインタ設定エラー"},
    {61215, "ドライブが見つかりません"},
    {61216, "他プロセスが使用しています"},
    {61217, "ロック済み領域のロック要求です"},
    {61218, "ディスクがいっぱいです"},
    {61219, "ファイルの終わりに到達しました"},
    {61220, "コレクションの読み込みに失敗しました。"},
    {61221, "コレクションの書き込みに失敗しました。"},
    {61222, "ヘルプファイルのオープンに失敗しました。\n%s"},
    {61223, "デスクトップの壁紙を変更できませんでした。\n%s"},
    {61224, "%s/Quarn壁紙.bmp"},
    {61225, "%s/Quarn.html"},
    {61226, "壁紙の設定に失敗しました。\n%s"},
    {61227, "画像サイズの変更が行われましたので画像を全てクリアします。よろしいですか？\n（「いいえ」を選択した場合は画像サイズの変更は行われません）"},
    {61228, "Windows ビットマップファイル(*.bmp)|*.bmp|Tim形式画像ファイル(*.tim)|*.tim||"},
    {61229, "全てのﾌｧｲﾙ (*.*)|*.*|Tim形式画像ファイル (*.tim)|*.tim||"},
    {61230, "Quarn コレクションファイル(*.col)|*.col||"},
    {61231, "フォルダで開く"},
    {61232, "フォルダを選択してください"},
    {61233, "この形式では保存できません。保存できるのは .bmp、.tim と .png のファイルです。\n%s"},
    {61240, "ファイル名："},
    {61241, "画像位置："},
    {61242, "画像サイズ："},
    {61243, "色数："},
    {61244, "パレット数："},
    {61245, "%s byte"},
    {61246, "%d×%d ( %d%% )"},
    {61247, "%d-bit color ( %s色 )"},
    {61248, "%d ( %d )"},
    {61250, "このバージョンのCHDファイルは読み込めません"},
    {61251, "親CHDファイルが必要なため読み込めません"},
    {61252, "CDイメージではないCHDファイルです"},
    {61253, "CHDファイルのデータが壊れています"},
};

}  // namespace

const char* LoadStringText(unsigned id)
{
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, unsigned v) { return e.id < v; });
    if (it != std::end(kStrings) && it->id == id)
        return it->text;
    return "";
}

std::string CommandPrompt(unsigned id)
{
    const std::string text = LoadStringText(id);
    return text.substr(0, text.find('\n'));
}

std::string CommandToolTip(unsigned id)
{
    const std::string text = LoadStringText(id);
    const size_t nl = text.find('\n');
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

std::string GetReadErrorText(int32_t cause)
{
    if (cause >= 1 && cause <= 14)
        return LoadStringText(61205u + static_cast<unsigned>(cause));
    // Disc images refused or damaged (the causes of reader/ChdFile.h).
    if (cause >= 15 && cause <= 18)
        return LoadStringText(61235u + static_cast<unsigned>(cause));
    return LoadStringText(61205);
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
    for (const char* p = format; *p; ++p) {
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
