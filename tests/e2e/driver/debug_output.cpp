// The driver as the setup's debugger: the debug events of a process go to
// the thread that created it, so one thread of the driver creates the
// setup and then does nothing but answer its debug events, keeping every
// OUTPUT_DEBUG_STRING_EVENT text.
#include "driver/driver.h"

#include <stdio.h>

namespace e2e {

struct DebugSession {
    std::string exe;
    std::vector<char> commandLine;
    std::string folder;
    bool hasFolder = false;
    HANDLE ready = NULL; // set once the process exists (or could not be made)
    HANDLE thread = NULL;
    bool created = false;
    DWORD error = 0;
    PROCESS_INFORMATION info = {};
    CRITICAL_SECTION lock;
    std::vector<std::string> texts;
    // The kill point: a breakpoint at the function's first byte, counted;
    // then, with a call to wait for, one at the system function's first
    // byte, whose caller and argument are looked at.
    DWORD killRva = 0; // 0: none
    int killAtHit = 1;
    int hits = 0;
    DWORD callSlotRva = 0; // 0: none
    std::string callText;
    int callNumber = -1; // not -1: the second argument is this number, not a text
    BYTE* imageBase = NULL;
    DWORD imageSize = 0;
    BYTE* killAddress = NULL;
    BYTE originalByte = 0;
    BYTE* callAddress = NULL;
    BYTE callOriginalByte = 0;
    DWORD steppingThread = 0; // the thread stepping over a restored byte
    BYTE* steppingAddress = NULL;
    // Pause instead of kill: the debugger holds the stopped thread until
    // resumed is set; paused is set while it does.
    bool pauseInstead = false;
    HANDLE paused = NULL;
    HANDLE resumed = NULL;
};

bool setupFunctionRva(const std::string& exe, const std::string& name, DWORD* rva);
bool setupImportSlotRva(const std::string& exe, const std::string& function, DWORD* rva);

namespace {

const BYTE kBreakpoint = 0xCC;

bool writeCodeByte(HANDLE process, BYTE* address, BYTE value) {
    SIZE_T written = 0;
    bool done = WriteProcessMemory(process, address, &value, 1, &written) && written == 1;
    FlushInstructionCache(process, address, 1);
    return done;
}

bool readMemory(HANDLE process, const void* address, void* into, SIZE_T size) {
    SIZE_T read = 0;
    return ReadProcessMemory(process, address, into, size, &read) && read == size;
}

// The thread that hit a breakpoint goes back to its first byte. With
// stepOver, the byte is restored for one step and the breakpoint returns
// after it; without, the breakpoint is gone for good.
void rewindToBreakpoint(DebugSession& session, DWORD threadId, BYTE* address, BYTE original, bool stepOver) {
    HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId);
    if (thread == NULL) return;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    if (GetThreadContext(thread, &context)) {
        writeCodeByte(session.info.hProcess, address, original);
        context.Eip = (DWORD)(ULONG_PTR)address;
        if (stepOver) {
            context.EFlags |= 0x100; // the trap flag: one instruction, then EXCEPTION_SINGLE_STEP
            session.steppingThread = threadId;
            session.steppingAddress = address;
        }
        SetThreadContext(thread, &context);
    }
    CloseHandle(thread);
}

// At the system function's first byte: called from the setup's own code,
// with the second argument the text looked for? (stdcall: the return
// address, then the arguments, on the stack.)
bool isTheCallLookedFor(DebugSession& session, DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_GET_CONTEXT, FALSE, threadId);
    if (thread == NULL) return false;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    bool read = GetThreadContext(thread, &context) != FALSE;
    CloseHandle(thread);
    DWORD stack[3] = {};
    if (!read || !readMemory(session.info.hProcess, (const void*)(ULONG_PTR)context.Esp, stack, sizeof stack))
        return false;
    BYTE* caller = (BYTE*)(ULONG_PTR)stack[0];
    if (caller < session.imageBase || caller >= session.imageBase + session.imageSize) return false;
    if (session.callNumber != -1) return stack[2] == (DWORD)session.callNumber;
    std::string text(session.callText.size() + 1, '\0');
    return readMemory(session.info.hProcess, (const void*)(ULONG_PTR)stack[2], &text[0], text.size()) &&
           text == session.callText + '\0';
}

// Arms the breakpoint at the function the import slot points to, which the
// loader has filled in by the time the setup's own function runs.
void armCallBreakpoint(DebugSession& session) {
    DWORD target = 0;
    if (!readMemory(session.info.hProcess, session.imageBase + session.callSlotRva, &target, sizeof target) ||
        !readMemory(session.info.hProcess, (const void*)(ULONG_PTR)target, &session.callOriginalByte, 1) ||
        !writeCodeByte(session.info.hProcess, (BYTE*)(ULONG_PTR)target, kBreakpoint)) {
        reportDriverFailure("cannot set the kill point at the call of " + session.callText);
        return;
    }
    session.callAddress = (BYTE*)(ULONG_PTR)target;
}

bool hitAt(const EXCEPTION_RECORD& record, BYTE* address) {
    BYTE* at = (BYTE*)record.ExceptionAddress;
    return address != NULL && (at == address || at == address + 1);
}

// Answers a breakpoint or a single step of the kill point; false when the
// exception is not the kill point's.
bool handleKillPoint(DebugSession& session, const DEBUG_EVENT& event) {
    if (session.killAddress == NULL) return false;
    const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
    if (record.ExceptionCode == EXCEPTION_SINGLE_STEP && event.dwThreadId == session.steppingThread) {
        session.steppingThread = 0;
        writeCodeByte(session.info.hProcess, session.steppingAddress, kBreakpoint);
        return true;
    }
    if (record.ExceptionCode != EXCEPTION_BREAKPOINT) return false;
    if (hitAt(record, session.callAddress)) {
        if (isTheCallLookedFor(session, event.dwThreadId))
            TerminateProcess(session.info.hProcess, kEndedAtKillPoint);
        else
            rewindToBreakpoint(session, event.dwThreadId, session.callAddress, session.callOriginalByte, true);
        return true;
    }
    if (!hitAt(record, session.killAddress)) return false;
    if (++session.hits < session.killAtHit) {
        rewindToBreakpoint(session, event.dwThreadId, session.killAddress, session.originalByte, true);
    } else if (session.pauseInstead) {
        // The setup stays stopped until the test lets it go; the bound only
        // keeps a test that never resumes from holding it for good.
        SetEvent(session.paused);
        WaitForSingleObject(session.resumed, 4 * kEventTimeoutMs);
        rewindToBreakpoint(session, event.dwThreadId, session.killAddress, session.originalByte, false);
    } else if (session.callSlotRva == 0) {
        // Ended while its thread stands at the function's entry.
        TerminateProcess(session.info.hProcess, kEndedAtKillPoint);
    } else {
        rewindToBreakpoint(session, event.dwThreadId, session.killAddress, session.originalByte, false);
        armCallBreakpoint(session);
    }
    return true;
}

std::string readDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& output) {
    size_t units = output.nDebugStringLength;
    if (units == 0) return "";
    if (output.fUnicode) {
        std::wstring wide(units, L'\0');
        SIZE_T read = 0;
        if (!ReadProcessMemory(process, output.lpDebugStringData, &wide[0], units * sizeof(WCHAR), &read)) return "";
        wide.resize(read / sizeof(WCHAR));
        while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
        int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), (int)wide.size(), NULL, 0, NULL, NULL);
        std::string text((size_t)size, '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), (int)wide.size(), &text[0], size, NULL, NULL);
        return text;
    }
    std::string text(units, '\0');
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, output.lpDebugStringData, &text[0], units, &read)) return "";
    text.resize(read);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

DWORD WINAPI debuggerThread(void* parameter) {
    DebugSession& session = *static_cast<DebugSession*>(parameter);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    session.created = CreateProcessA(session.exe.c_str(), session.commandLine.data(), NULL, NULL, FALSE,
                                     CREATE_SUSPENDED | DEBUG_ONLY_THIS_PROCESS, NULL,
                                     session.hasFolder ? session.folder.c_str() : NULL, &startup, &session.info);
    session.error = GetLastError();
    SetEvent(session.ready);
    if (!session.created) return 0;
    for (;;) {
        DEBUG_EVENT event = {};
        if (!WaitForDebugEvent(&event, INFINITE)) break;
        DWORD answer = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile != NULL) CloseHandle(event.u.CreateProcessInfo.hFile);
            if (session.killRva != 0) {
                session.imageBase = (BYTE*)event.u.CreateProcessInfo.lpBaseOfImage;
                IMAGE_DOS_HEADER dos = {};
                IMAGE_NT_HEADERS32 headers = {};
                if (readMemory(session.info.hProcess, session.imageBase, &dos, sizeof dos) &&
                    readMemory(session.info.hProcess, session.imageBase + dos.e_lfanew, &headers, sizeof headers))
                    session.imageSize = headers.OptionalHeader.SizeOfImage;
                BYTE* address = session.imageBase + session.killRva;
                SIZE_T read = 0;
                if (ReadProcessMemory(session.info.hProcess, address, &session.originalByte, 1, &read) && read == 1 &&
                    writeCodeByte(session.info.hProcess, address, kBreakpoint))
                    session.killAddress = address;
                else
                    reportDriverFailure("cannot set the kill point");
            }
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != NULL) CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            std::string text = readDebugString(session.info.hProcess, event.u.DebugString);
            EnterCriticalSection(&session.lock);
            session.texts.push_back(text);
            LeaveCriticalSection(&session.lock);
            break;
        }
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
            // The loader's breakpoint and the kill point are the debugger's.
            // A handle closed that is no handle is raised as an exception
            // only to a debugger (Wine's and Windows' NtClose alike); run
            // for a player, the close just fails. It is said and let go on
            // as it would without the driver. Every other exception is the
            // setup's own to handle.
            if (handleKillPoint(session, event) || record.ExceptionCode == EXCEPTION_BREAKPOINT) break;
            if (record.ExceptionCode == EXCEPTION_INVALID_HANDLE && event.u.Exception.dwFirstChance) {
                fprintf(stderr, "driver: the setup closed an invalid handle at %p (let go on)\n",
                        record.ExceptionAddress);
                break;
            }
            answer = DBG_EXCEPTION_NOT_HANDLED;
            break;
        }
        default: break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) break;
    }
    return 0;
}

} // namespace

bool startDebugged(SetupProcess& setup, const SetupStart& start, const std::string& exe, std::vector<char>& commandLine,
                   const char* folder, PROCESS_INFORMATION* info) {
    DWORD killRva = 0, slotRva = 0;
    const std::string& stopAt = start.pauseAtFunction.empty() ? start.killAtFunction : start.pauseAtFunction;
    if (!stopAt.empty() && !setupFunctionRva(exe, stopAt, &killRva)) {
        reportDriverFailure("no function " + stopAt + " in the symbols of " + exe);
        return false;
    }
    if (!start.killAtCall.empty() && !setupImportSlotRva(exe, start.killAtCall, &slotRva)) {
        reportDriverFailure("no import " + start.killAtCall + " in the symbols of " + exe);
        return false;
    }
    DebugSession* session = new DebugSession;
    session->killRva = killRva;
    session->killAtHit = start.killAtHit;
    session->callSlotRva = slotRva;
    session->callText = start.killAtCallText;
    session->pauseInstead = !start.pauseAtFunction.empty();
    session->paused = CreateEventA(NULL, TRUE, FALSE, NULL);
    session->resumed = CreateEventA(NULL, TRUE, FALSE, NULL);
    session->callNumber = start.killAtCallNumber;
    InitializeCriticalSection(&session->lock);
    session->exe = exe;
    session->commandLine = commandLine;
    session->hasFolder = folder != NULL;
    if (folder != NULL) session->folder = folder;
    session->ready = CreateEventA(NULL, TRUE, FALSE, NULL);
    setup.debug = session;
    session->thread = CreateThread(NULL, 0, debuggerThread, session, 0, NULL);
    if (session->thread == NULL || WaitForSingleObject(session->ready, 30000) != WAIT_OBJECT_0 || !session->created) {
        SetLastError(session->error);
        return false;
    }
    *info = session->info;
    return true;
}

void endDebugSession(SetupProcess& setup) {
    DebugSession* session = setup.debug;
    if (session == NULL) return;
    // A setup ended while paused: the debugger thread lets go of it.
    SetEvent(session->resumed);
    // The setup has been ended: the thread sees its exit and returns. A
    // thread that does not is left its session rather than freeing it
    // under it.
    if (session->thread != NULL) {
        bool ended = WaitForSingleObject(session->thread, 30000) == WAIT_OBJECT_0;
        CloseHandle(session->thread);
        if (!ended) {
            reportDriverFailure("the debugger thread did not end with the setup");
            setup.debug = NULL;
            return;
        }
    }
    CloseHandle(session->ready);
    CloseHandle(session->paused);
    CloseHandle(session->resumed);
    DeleteCriticalSection(&session->lock);
    delete session;
    setup.debug = NULL;
}

bool waitForPause(const SetupProcess& setup, DWORD timeoutMs) {
    if (setup.debug == NULL) {
        reportDriverFailure("waitForPause: the setup was not started with debugged");
        return false;
    }
    HANDLE events[2] = {setup.debug->paused, setup.process};
    return WaitForMultipleObjects(2, events, FALSE, timeoutMs) == WAIT_OBJECT_0;
}

void resumeFromPause(const SetupProcess& setup) {
    if (setup.debug != NULL) SetEvent(setup.debug->resumed);
}

std::vector<std::string> debugOutput(const SetupProcess& setup) {
    if (setup.debug == NULL) {
        reportDriverFailure("debugOutput: the setup was not started with debugged");
        return {};
    }
    EnterCriticalSection(&setup.debug->lock);
    std::vector<std::string> texts = setup.debug->texts;
    LeaveCriticalSection(&setup.debug->lock);
    return texts;
}

} // namespace e2e
