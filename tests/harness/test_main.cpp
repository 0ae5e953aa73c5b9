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
#include <winternl.h>

#include <stdio.h>

#include <vector>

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

typedef LONG(WINAPI* QuerySystemInformation)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);

// The threads of this process, as the system lists them. Asked of the
// system directly rather than through CreateToolhelp32Snapshot, which Wine
// builds on the same list and which failed now and then on a loaded
// machine at this point, after every test had passed. A failure here is
// not taken for "every thread has started": the caller asks again.
bool everyOtherThreadHasStarted() {
    static QuerySystemInformation query =
        (QuerySystemInformation)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation");
    if (query == NULL) return false;
    static std::vector<unsigned char> buffer(1 << 16);
    ULONG returned = 0;
    LONG status;
    // STATUS_INFO_LENGTH_MISMATCH: the list outgrew the buffer.
    while ((status = query(SystemProcessInformation, buffer.data(), (ULONG)buffer.size(), &returned)) ==
               (LONG)0xC0000004 &&
           buffer.size() < (1u << 26))
        buffer.resize(buffer.size() * 2);
    if (status != 0 || returned > buffer.size()) return false;

    DWORD self = GetCurrentProcessId();
    for (size_t at = 0; at + sizeof(SYSTEM_PROCESS_INFORMATION) <= returned;) {
        const SYSTEM_PROCESS_INFORMATION* process = (const SYSTEM_PROCESS_INFORMATION*)(buffer.data() + at);
        if ((DWORD)(ULONG_PTR)process->UniqueProcessId == self) {
            size_t threadsAt = at + sizeof(SYSTEM_PROCESS_INFORMATION);
            if (process->NumberOfThreads > (returned - threadsAt) / sizeof(SYSTEM_THREAD_INFORMATION)) return false;
            const SYSTEM_THREAD_INFORMATION* threads = (const SYSTEM_THREAD_INFORMATION*)(buffer.data() + threadsAt);
            for (ULONG i = 0; i < process->NumberOfThreads; ++i) {
                DWORD id = (DWORD)(ULONG_PTR)threads[i].ClientId.UniqueThread;
                if (id != GetCurrentThreadId() && !hasStarted(id)) return false;
            }
            return true;
        }
        if (process->NextEntryOffset == 0) break;
        at += process->NextEntryOffset;
    }
    return false;
}

void waitUntilEveryThreadHasStarted() {
    for (int i = 0; i < 3000; ++i) {
        if (everyOtherThreadHasStarted()) return;
        Sleep(10);
    }
    fprintf(stderr, "test_main: a thread of the test program did not start within 30 seconds\n");
}

} // namespace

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
