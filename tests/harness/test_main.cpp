// The entry point of the test programs that run under Wine.
//
// On Windows, googletest keeps its per-thread values with the help of a
// watcher thread, started the first time a thread touches one (a
// SCOPED_TRACE, a failure), often in the last moments of a short run. A
// process that ends while Wine is still setting up one of its threads is
// brought down by a segmentation fault in Wine's signal handling, after
// every test has passed: about one run in a thousand, more often on a loaded
// machine. So the program ends only once every thread it has has started.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>

namespace {

const LONG kMaxStartedThreads = 1024;
volatile LONG g_startedCount = 0;
volatile LONG g_startedIds[kMaxStartedThreads];

// Runs in each new thread once the loader has set it up, before the
// thread's own procedure.
void NTAPI recordStartedThread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH) return;
    LONG slot = InterlockedIncrement(&g_startedCount) - 1;
    if (slot < kMaxStartedThreads) InterlockedExchange(&g_startedIds[slot], (LONG)GetCurrentThreadId());
}

bool hasStarted(DWORD threadId) {
    LONG count = g_startedCount < kMaxStartedThreads ? g_startedCount : kMaxStartedThreads;
    for (LONG i = 0; i < count; ++i)
        if ((DWORD)g_startedIds[i] == threadId) return true;
    // Past the record's end nothing is known: take it as started rather
    // than hold the exit.
    return g_startedCount > kMaxStartedThreads;
}

bool everyOtherThreadHasStarted() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return true;
    bool started = true;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more && started; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId())
            started = hasStarted(entry.th32ThreadID);
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return started;
}

void waitUntilEveryThreadHasStarted() {
    for (int i = 0; i < 3000; ++i) {
        if (everyOtherThreadHasStarted()) return;
        Sleep(10);
    }
    fprintf(stderr, "test_main: a thread of the test program did not start within 30 seconds\n");
}

}  // namespace

// The executable's TLS callbacks lie between the C runtime's markers in
// .CRT$XLA and .CRT$XLZ.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK testThreadStartCallback =
    recordStartedThread;

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    waitUntilEveryThreadHasStarted();
    return result;
}
