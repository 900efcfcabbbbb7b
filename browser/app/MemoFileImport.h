#pragma once

#include <string>

#include "browser/app/MemoImportHost.h"
#include "memo/LocalMemoStore.h"

namespace pelko {

inline constexpr const char kImportQuestion[] =
    "開こうとしているサイトにはすでに他のメモが存在します。合成するには「はい」置き換えるには「いいえ」を押し"
    "てください。";
inline constexpr const char kReadFailedMessage[] = "ファイルの読み込みに失敗しました";

// Opens a memo file (.pmo, UTF-8 path) into the local store. When a page of the file
// already has memos the host is asked: merge adds the file's objects to the page's own
// (of two objects with one id the newer stays), replace makes the page a copy of the file's
// package; cancel changes nothing. Either way imported objects and their pages are dated now
// and marked modified, so that they are shared; the page keeps its own last-receive time.
// The first page with an address is opened in a new tab. A file that cannot be read shows
// kReadFailedMessage and changes nothing. Packages without an address are skipped.
// False when cancelled or unreadable. UI thread only (the store is).
bool import_memo_file(const std::string& path, memo::LocalMemoStore& store, MemoImportHost& host);

}  // namespace pelko
