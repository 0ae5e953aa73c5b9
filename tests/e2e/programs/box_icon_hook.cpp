// The driver's message hook on a message box's thread (see box_icon_hook.h).
// A system icon's handle is the same for every load within one process
// (LoadIcon shares it), so the box's own process can tell it by its
// handle; the driver cannot, as each process gets icon objects of its own
// under Wine, and the box's pixels on the screen may be covered.
#include "box_icon_hook.h"

#include <windows.h>

static box_icon::Answer answerFor(HWND control) {
    HICON shown = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
    if (shown == NULL) return box_icon::kNone;
    const struct {
        LPCSTR id;
        box_icon::Answer answer;
    } systemIcons[] = {{IDI_HAND, box_icon::kError},
                       {IDI_EXCLAMATION, box_icon::kWarning},
                       {IDI_QUESTION, box_icon::kQuestion},
                       {IDI_ASTERISK, box_icon::kInformation}};
    for (const auto& icon : systemIcons)
        if (LoadIconA(NULL, icon.id) == shown) return icon.answer;
    return box_icon::kOther;
}

extern "C" __declspec(dllexport) LRESULT CALLBACK boxIconHook(int code, WPARAM sent, LPARAM parameter) {
    static const UINT request = RegisterWindowMessageA(box_icon::kRequestMessageName);
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(parameter);
    if (code == HC_ACTION && call->message == request)
        SetPropA(call->hwnd, box_icon::kAnswerProperty, reinterpret_cast<HANDLE>(answerFor(call->hwnd)));
    return CallNextHookEx(NULL, code, sent, parameter);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
