#include "driver/driver.h"

namespace e2e {

namespace {

// Not SMTO_ABORTIFHUNG: Wine counts a thread that has not asked for a message
// for five seconds as hung, which a starved machine reaches with nothing wrong.
const DWORD kSendTimeoutMs = kEventTimeoutMs;

// The lParam of a key message: repeat count 1, the key's scan code, and
// for a release the previous-state and transition bits.
LPARAM keyParameter(UINT virtualKey, bool release) {
    LPARAM parameter = 1 | (LPARAM)(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC) << 16);
    if (release) parameter |= (LPARAM)(3u << 30);
    return parameter;
}

} // namespace

void pressKey(HWND window, UINT virtualKey) {
    // Posted to the control that has the focus, as the system queues a real
    // key press, so that the modal loop hands it to the dialog manager.
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    HWND target = window;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &thread) && thread.hwndFocus != NULL)
        target = thread.hwndFocus;
    PostMessageA(target, WM_KEYDOWN, virtualKey, keyParameter(virtualKey, false));
    PostMessageA(target, WM_KEYUP, virtualKey, keyParameter(virtualKey, true));
}

void sendCloseCommand(HWND window) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, kSendTimeoutMs, &result))
        reportDriverFailure("the window does not answer the close command");
}

} // namespace e2e
