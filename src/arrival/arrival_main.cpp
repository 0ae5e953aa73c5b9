/*
 * Turns the command line into one ArrivalRun, loads the disc's configuration into g_state through
 * the setup's loader, and passes the run through the comparisons one after another. They report
 * through difference and arrivalWarning, which print at once and count in the run, so the closing
 * line and the exit code rest on those counters. With --count-types it prints the number of
 * offered types and compares nothing.
 */
#include "arrival/arrival.h"

#include "common/common.h"
#include "config/config.h"
#include "install/install.h"

#include <shellapi.h>

#include <algorithm>

namespace {

// Given length -1, the first call counts the terminator too, and the resize drops it again. A
// failed conversion gives an empty string.
std::string narrow(const wchar_t* wide) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, NULL, 0, NULL, NULL);
    std::string text(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, &text[0], bytes, NULL, NULL);
    text.resize(lstrlenA(text.c_str()));
    return text;
}

// Arguments in the system code page; the runtime's own splitting would
// take a trail byte 0x5C before a quote for an escape.
std::vector<std::string> arguments() {
    std::vector<std::string> result;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == NULL) return result;
    for (int i = 1; i < count; ++i) result.push_back(narrow(wide[i]));
    LocalFree(wide);
    return result;
}

std::string withBackslash(const std::string& path) {
    return !path.empty() && path.back() == '\\' ? path : path + "\\";
}

// The loader's boxes are the static check's business; here they only
// mean that the comparison has no configuration to go by.
std::vector<std::string> boxes;
void collectBox(const char* caption, const char* text) {
    boxes.push_back(std::string(caption) + ": " + text);
}

// Returns 2, so that a wrong call can be told from a difference or a disc that does not load,
// which give 1.
int usage() {
    say("usage: CHECKARRIVAL --type N --main DISC [--disc N=DISC...] [--update FOLDER]\n"
        "                    [--directx-log FILE --directx-root PATH] [--started FILE]\n"
        "       CHECKARRIVAL --count-types --main DISC");
    return 2;
}

} // namespace

// The text goes through UTF-16, as Windows converts code pages only to and from it. The added line
// feed keeps the length above 0, which the conversion would refuse.
void say(const std::string& text) {
    std::string line = text + "\n";
    int count = MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), NULL, 0);
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), &wide[0], count);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, NULL, 0, NULL, NULL);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, &utf8[0], bytes, NULL, NULL);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), (DWORD)utf8.size(), &written, NULL);
}

void difference(ArrivalRun& run, const std::string& text) {
    ++run.differences;
    say("  fault: type " + std::to_string(run.type) + ": " + text);
}

void arrivalWarning(ArrivalRun& run, const std::string& text) {
    ++run.warnings;
    say("  warning: type " + std::to_string(run.type) + ": " + text);
}

std::string lowered(const std::string& text) {
    std::string result = text;
    // CharLowerBuffA steps over double-byte characters, whose trail bytes
    // may look like capital letters.
    if (!result.empty()) CharLowerBuffA(&result[0], (DWORD)result.size());
    return result;
}

int main() {
    ArrivalRun run;
    bool countTypes = false;
    std::vector<std::string> args = arguments();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that lacks its value, or has one its branch refuses, falls through to usage.
        bool value = i + 1 < args.size();
        if (arg == "--type" && value && args[i + 1].size() == 1 && args[i + 1][0] >= '0' &&
            args[i + 1][0] < '0' + kMaxInstallTypes) {
            run.type = args[++i][0] - '0';
        } else if (arg == "--count-types") {
            countTypes = true;
        } else if (arg == "--main" && value) {
            // The size test asks for at least one character after the equals sign. For example,
            // 2=D:\CD2 is stored in discs[2] as D:\CD2 with a backslash added.
            run.mainDisc = withBackslash(args[++i]);
        } else if (arg == "--disc" && value && args[i + 1].size() > 2 && args[i + 1][0] >= '1' &&
                   args[i + 1][0] <= '9' && args[i + 1][1] == '=') {
            ++i;
            run.discs[args[i][0] - '0'] = withBackslash(args[i].substr(2));
        } else if (arg == "--update" && value) {
            run.updateFolder = withBackslash(args[++i]);
        } else if (arg == "--directx-log" && value) {
            run.directXLog = args[++i];
        } else if (arg == "--started" && value) {
            run.startedLog = args[++i];
        } else if (arg == "--directx-root" && value) {
            run.directXRoot = args[++i];
        } else {
            return usage();
        }
    }
    if ((run.type < 0 && !countTypes) || run.mainDisc.empty()) return usage();

    resetSetupState();
    // Must be set before the loader runs, since the test after loading looks at the boxes it
    // collected.
    setErrorBoxHandler(collectBox);
    if (!useDiscAt(run.mainDisc.c_str())) {
        say("  fault: type " + std::to_string(run.type) +
            ": the main disc's folder is too long for a path of the setup's");
        return 1;
    }
    // A box counts as a failure even when the loader returns true.
    if (!loadSetupConfig(g_state.setupIniPath) || !boxes.empty()) {
        for (const std::string& box : boxes) say("  the setup's loader shows " + box);
        say("  fault: type " + std::to_string(run.type) + ": SETUP.INI does not load: nothing to compare with");
        return 1;
    }
    // Must return before the comparisons: without --type, run.type is still -1, and they use it as
    // an index into installTypes.
    if (countTypes) {
        say(std::to_string(offeredTypeCount(g_state.config)));
        return 0;
    }
    findDefaultInstallRoot();
    if (!composeInstallDir(run.installDir, g_state.defaultInstallRoot, g_state.config)) {
        difference(run, "the default destination does not make an installation folder");
        return 1;
    }
    // The order is fixed. This call fills correctedPaths, without which compareCopiedItems would
    // hold a replaced file against the disc; that one fills copiedPaths, which
    // compareCorrectedFiles needs for OverwriteOnly.
    readCorrectedFiles(run);
    compareCopiedItems(run);
    compareCorrectedFiles(run);
    compareRecords(run);
    compareShortcuts(run);
    compareDirectXCall(run);
    compareFollowUpProgram(run);
    say("  type " + std::to_string(run.type) + ": " + std::to_string(run.compared) + " item(s) compared with " +
        run.installDir + ", " + std::to_string(run.differences) + " difference(s)" +
        (run.warnings > 0 ? ", " + std::to_string(run.warnings) + " warning(s)" : ""));
    // Warnings appear in the closing line but do not change the exit code.
    return run.differences == 0 ? 0 : 1;
}
