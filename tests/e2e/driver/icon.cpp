// Which icon a message box of another process shows. The icon handle that
// STM_GETICON hands across belongs to the other process and cannot be
// compared with the driver's own LoadIcon handles under Wine (each process
// gets icon objects of its own), and the box's pixels on the screen may lie
// under another window (the Explorer that the setup opens on the Start-menu
// folder). So the box's own process tells: a hook on its thread compares
// the handle with its own system icons (programs/box_icon_hook.h).
#include "driver/driver.h"
#include "programs/box_icon_hook.h"

namespace e2e {

namespace {

HWND findIconStatic(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(child, GWL_STYLE);
        if (windowClass(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON) return child;
    }
    return NULL;
}

// The hook's answer for the icon control, 0 when none came.
int askBoxProcess(HWND iconStatic) {
    static HMODULE library = LoadLibraryA(windowsPathOf(BOX_ICON_HOOK_PATH).c_str());
    HOOKPROC hook = library != NULL ? (HOOKPROC)(void*)GetProcAddress(library, box_icon::kHookName) : NULL;
    if (hook == NULL) {
        reportDriverFailure("cannot load the box icon hook " + windowsPathOf(BOX_ICON_HOOK_PATH));
        return 0;
    }
    HHOOK placed = SetWindowsHookExA(WH_CALLWNDPROC, hook, library, GetWindowThreadProcessId(iconStatic, NULL));
    if (placed == NULL) {
        reportDriverFailure("cannot place the box icon hook");
        return 0;
    }
    static const UINT request = RegisterWindowMessageA(box_icon::kRequestMessageName);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(iconStatic, request, 0, 0, SMTO_NORMAL, kEventTimeoutMs, &ignored);
    UnhookWindowsHookEx(placed);
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(iconStatic, box_icon::kAnswerProperty)));
}

} // namespace

BoxIcon messageBoxIcon(HWND box) {
    HWND iconStatic = findIconStatic(box);
    if (iconStatic == NULL || !IsWindowVisible(iconStatic)) return BoxIcon::None;
    switch (askBoxProcess(iconStatic)) {
    case box_icon::kNone: return BoxIcon::None;
    case box_icon::kError: return BoxIcon::Error;
    case box_icon::kWarning: return BoxIcon::Warning;
    case box_icon::kQuestion: return BoxIcon::Question;
    case box_icon::kInformation: return BoxIcon::Information;
    default: return BoxIcon::Other;
    }
}

} // namespace e2e
