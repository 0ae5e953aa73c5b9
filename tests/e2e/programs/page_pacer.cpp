// A message hook that the sample watcher places on the setup's wizard
// thread. With /a the wizard walks through its pages within milliseconds,
// faster than any watcher can look; this hook holds each automatic (or
// manual) Next until the page it leaves has been painted and the watcher has
// taken it. Without a watcher (the events do not exist) it does nothing.
#include <windows.h>

static const int kInfoTextId = 1001;
static const DWORD kWatcherWaitMs = 10000;

static bool isWizardNext(const MSG* message) {
    if (message->message != WM_COMMAND || LOWORD(message->wParam) != IDOK || HIWORD(message->wParam) != 0)
        return false;
    char className[16] = {};
    GetClassNameA(message->hwnd, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0 && GetDlgItem(message->hwnd, kInfoTextId) != NULL;
}

extern "C" __declspec(dllexport) LRESULT CALLBACK pacerHook(int code, WPARAM removed, LPARAM parameter) {
    const MSG* message = reinterpret_cast<const MSG*>(parameter);
    if (code == HC_ACTION && removed == PM_REMOVE && isWizardNext(message)) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "SetupSamplePageReady");
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, "SetupSamplePageTaken");
        if (ready != NULL && go != NULL) {
            RedrawWindow(message->hwnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            GdiFlush();
            SetEvent(ready);
            WaitForSingleObject(go, kWatcherWaitMs);
        }
        if (ready != NULL) CloseHandle(ready);
        if (go != NULL) CloseHandle(go);
    }
    return CallNextHookEx(NULL, code, removed, parameter);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
