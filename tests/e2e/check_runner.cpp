/*
 * Starts the disc checker with its output and error streams joined in one pipe, gathers what it
 * writes while it runs, and returns the text with the exit code. The bytes are taken as UTF-8 and
 * converted to the ANSI code page at the end, so that tests can compare them with their own texts.
 * If the pipe or the process cannot be made, the result keeps its exit code of -1 and its empty
 * text.
 */
#include "check_runner.h"

#include "driver/driver.h"

namespace e2e {

namespace {

std::string fromUtf8(const std::string& utf8) {
    int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), NULL, 0);
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &wide[0], count);
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), count, NULL, 0, NULL, NULL);
    std::string text(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), count, &text[0], bytes, NULL, NULL);
    return text;
}

} // namespace

CheckResult runChecker(const std::string& arguments) {
    CheckResult result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE readEnd = NULL, writeEnd = NULL;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    // Both ends were created inheritable, but only the write end is meant for the child.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string commandLine = "\"" + windowsPathOf(CHECK_DISC_PATH) + "\" " + arguments;
    BOOL started = CreateProcessA(NULL, &commandLine[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return result;
    }
    // Read until the checker has ended, not to the pipe's end: a process
    // that Wine starts along with it may hold the write end for longer.
    std::string utf8;
    char buffer[4096];
    bool ended = false;
    for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < kEventTimeoutMs;) {
        // The wait comes before the drain, so the pass that sees the checker ended still collects
        // what it wrote last.
        ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
        DWORD available = 0, got = 0;
        // ReadFile would block on an empty pipe, so it is called only for bytes the peek has
        // reported.
        while (PeekNamedPipe(readEnd, NULL, 0, NULL, &available, NULL) && available > 0 &&
               ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got, NULL) && got > 0)
            utf8.append(buffer, got);
    }
    CloseHandle(readEnd);
    if (WaitForSingleObject(process.hProcess, kEventTimeoutMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result.exitCode = (int)code;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Converted in one piece, because a single read may end in the middle of a multi-byte
    // character.
    result.output = fromUtf8(utf8);
    return result;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    // Moving on by one byte counts overlapping matches too: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

bool putSetupOnDisc(const std::string& edition) {
    return CopyFileA(windowsPathOf(edition).c_str(), joinWindowsPath(discFolder('D'), "SETUP.EXE").c_str(), FALSE) != 0;
}

} // namespace e2e
