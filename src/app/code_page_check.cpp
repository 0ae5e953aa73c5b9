#include "app/code_page_check.h"

#include "common/texts.h"

#include <windows.h>

// Every text, path and registry name of the setup is code page 932 bytes.
// Under another code page each of them turns into other characters, and the
// trail byte 0x5C of characters such as ソ and 表 becomes a path separator:
// folders, registry keys and the Start-menu folder would come out nested or
// fail while the run still reports success, and under code page 65001 the
// disc's title never matches, so the insert-disc prompt returns forever.
// The manifest asks for code page 932 (activeCodePage ja-JP), which Windows
// 11 grants under any system locale; Windows 10 does not. The box is
// therefore written in UTF-16.

enum : UINT { kJapaneseCodePage = 932 };

bool refuseForeignCodePage() {
    if (GetACP() == kJapaneseCodePage) return false;
    MessageBoxW(NULL, kJapaneseLocaleNeeded, kJapaneseLocaleCaption, MB_OK | MB_ICONERROR);
    return true;
}
