#include "app/code_page_check.h"

#include <windows.h>

// Every text, path and registry name of the setup is code page 932 bytes.
// Under another code page each of them turns into other characters, and the
// trail byte 0x5C of characters such as ソ and 表 becomes a path separator:
// folders, registry keys and the Start-menu folder would come out nested or
// fail while the run still reports success, and under code page 65001 the
// disc's title never matches, so the insert-disc prompt returns forever.
// The manifest asks for code page 932 (activeCodePage ja-JP), which Windows
// 11 grants under any system locale; Windows 10 does not. This box is the
// one text the setup writes in UTF-16: in the wrong code page an ANSI box
// could not show its own Japanese line.
static const wchar_t kJapaneseLocaleNeeded[] =
    L"このセットアップを実行するには、日本語のシステム ロケールが必要です。"
    L"コントロール パネルの「地域」の「管理」タブの「システム ロケールの変更」で"
    L"「日本語 (日本)」を選び、Windows を再起動してから、もう一度実行して下さい。\n\n"
    L"This setup needs the Japanese system locale. Choose Japanese (Japan) under "
    L"Settings > Time & language > Language & region > Administrative language settings > "
    L"Change system locale\u2026, restart Windows and run the setup again.";

enum : UINT { kJapaneseCodePage = 932 };

bool refuseForeignCodePage() {
    if (GetACP() == kJapaneseCodePage) return false;
    MessageBoxW(NULL, kJapaneseLocaleNeeded, L"SETUP", MB_OK | MB_ICONERROR);
    return true;
}
