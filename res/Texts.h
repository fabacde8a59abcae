// Texts the window shows that have no string-table id of their own.
#pragma once

namespace quarn::res {

// Status bar pane 1 while a read runs: the file's number (from 1) and the count.
inline constexpr const char* kFileCountFormat = "ファイル数：%d/%d";

}  // namespace quarn::res
