// Message hooks that the sample watcher places on the setup's wizard
// thread. With /a the wizard walks through its pages within milliseconds,
// faster than any watcher can look; one hook holds each automatic (or
// manual) Next until the page it leaves has been painted and the watcher has
// taken it. The installing page does its work inside one Next and paints
// nothing meanwhile, so the other hook paints it after each new text and
// holds it until taken. Without a watcher (the events do not exist) they do
// nothing.
#include <windows.h>

static const int kInfoTextId = 1001;
static const int kDestinationEditId = 1002;
// Only a watcher that has gone away waits out the bound; a busy machine
// can keep a live one from taking the page for several seconds.
static const DWORD kWatcherWaitMs = 30000;

static bool isWizardNext(const MSG* message) {
    if (message->message != WM_COMMAND || LOWORD(message->wParam) != IDOK || HIWORD(message->wParam) != 0)
        return false;
    char className[16] = {};
    GetClassNameA(message->hwnd, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0 && GetDlgItem(message->hwnd, kInfoTextId) != NULL;
}

static void holdPaintedPage(HWND dialog) {
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "SetupSamplePageReady");
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, "SetupSamplePageTaken");
    if (ready != NULL && go != NULL) {
        // Above whatever another program opened over it (the Explorer on
        // the Start-menu folder), so that the picture shows the page.
        SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        RedrawWindow(dialog, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        SetEvent(ready);
        WaitForSingleObject(go, kWatcherWaitMs);
    }
    if (ready != NULL) CloseHandle(ready);
    if (go != NULL) CloseHandle(go);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK pacerHook(int code, WPARAM removed, LPARAM parameter) {
    const MSG* message = reinterpret_cast<const MSG*>(parameter);
    if (code == HC_ACTION && removed == PM_REMOVE && isWizardNext(message)) holdPaintedPage(message->hwnd);
    return CallNextHookEx(NULL, code, removed, parameter);
}

// The installing page: the destination field hidden and Next disabled.
static bool isInstallingPage(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kDestinationEditId), next = GetDlgItem(dialog, IDOK);
    return edit != NULL && next != NULL && !IsWindowVisible(edit) && !IsWindowEnabled(next);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK pacerTextHook(int code, WPARAM sent, LPARAM parameter) {
    const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(parameter);
    if (code == HC_ACTION && call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == kInfoTextId) {
        HWND dialog = GetParent(call->hwnd);
        if (dialog != NULL && isInstallingPage(dialog)) holdPaintedPage(dialog);
    }
    return CallNextHookEx(NULL, code, sent, parameter);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
