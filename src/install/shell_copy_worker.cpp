#include "install/install.h"

#include "config/config.h"
#include "install/copy_progress.h"
#include "wizard/wizard.h"

#include <objbase.h>

// How often the bar is brought up to date at the most. A walk of the
// destination that takes long is repeated only after kWalkShare times its
// own duration: under Wine every folder it opens is a request to the one
// wineserver that also serves each file the copy opens, so a frequent walk
// of a tree of many folders slows the copy.
static const DWORD kProgressPollMs = 400;
static const DWORD kWalkShare = 20;

struct ShellCopyJob {
    HWND owner;
    const char* source;
    const char* destination;
    bool isFolder;
    int result;
};

static DWORD WINAPI runShellCopyJob(void* parameter) {
    ShellCopyJob* job = static_cast<ShellCopyJob*>(parameter);
    // The shell's copy engine uses COM on the calling thread and wants a
    // single-threaded apartment there, as on the wizard's thread.
    HRESULT com = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    job->result = copyWithShell(job->owner, job->source, job->destination, job->isFolder);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

// The bytes that stand at landed: the files below the folder (names with
// a leading dot skipped, as the type's measurement skips them), or the file.
static uint64_t arrivedBytes(const char* landed, bool isFolder) {
    if (isFolder) {
        uint64_t total = 0;
        directorySize(landed, &total);
        return total;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(landed, GetFileExInfoStandard, &data)) return 0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

// Everything queued for the wizard's thread, handled as the dialog's own
// loop would. The wizard is busy meanwhile, so its buttons, Esc and the
// close box do nothing. A quit request is kept for the dialog's loop.
static void answerMessages(HWND dialog, bool* quit, WPARAM* quitCode) {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            *quit = true;
            *quitCode = message.wParam;
            continue;
        }
        if (IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int copyWithShellAnswering(HWND dialog, const char* source, const char* destination, bool isFolder, const char* landed,
                           const CopyProgress& progress) {
    ShellCopyJob job = {dialog, source, destination, isFolder, 1};
    HANDLE worker = CreateThread(NULL, 0, runShellCopyJob, &job, 0, NULL);
    // Without a thread the copy runs here, as it did before the page was
    // kept alive: the same copy with a page that waits.
    if (worker == NULL) return copyWithShell(dialog, source, destination, isFolder);
    bool quit = false;
    WPARAM quitCode = 0;
    DWORD nextPoll = GetTickCount() + kProgressPollMs;
    for (;;) {
        DWORD now = GetTickCount();
        DWORD wait = (LONG)(nextPoll - now) > 0 ? nextPoll - now : 0;
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &worker, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_FAILED) {
            WaitForSingleObject(worker, INFINITE);
            break;
        }
        answerMessages(dialog, &quit, &quitCode);
        if ((LONG)(GetTickCount() - nextPoll) >= 0) {
            DWORD walkStart = GetTickCount();
            setCopyProgress(dialog, copyProgressPosition(progress, arrivedBytes(landed, isFolder)));
            DWORD walked = GetTickCount() - walkStart;
            nextPoll = GetTickCount() + (walked * kWalkShare > kProgressPollMs ? walked * kWalkShare : kProgressPollMs);
        }
    }
    CloseHandle(worker);
    if (quit) PostQuitMessage((int)quitCode);
    return job.result;
}
