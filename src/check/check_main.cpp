// CHECKDISC.EXE [--title TITLE] [--setup SETUP.EXE] DISC [N=FOLDER...]
//
// Checks the disc folder DISC (the disc that carries SETUP.INI) before it
// is pressed, with the same code SETUP.EXE runs. N=FOLDER gives the folder
// of disc N of a set, for the items listed with the disc prefix N:. TITLE
// defaults to the title of this build's edition, SETUP.EXE to the one next
// to this program. Exit code 0 when the setup would install from the disc,
// 1 when it would not, 2 for a wrong command line.
#include "check/check.h"

#include "app/app.h"
#include "common/common.h"
#include "config/config.h"
#include "edition.h"

#include <shellapi.h>
#include <stdio.h>

namespace {

std::vector<std::string> collectedBoxes;

void collectErrorBox(const char* caption, const char* text) {
    collectedBoxes.push_back(std::string("[") + caption + "] " + text);
}

// Arguments in the system code page. The runtime's own argv splitting
// takes a trail byte 0x5C before a quote for an escape; the wide command
// line has no such bytes.
std::vector<std::string> arguments() {
    std::vector<std::string> result;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == NULL) return result;
    for (int i = 1; i < count; ++i) {
        int bytes = WideCharToMultiByte(CP_ACP, 0, wide[i], -1, NULL, 0, NULL, NULL);
        std::string text(bytes > 0 ? bytes : 1, '\0');
        WideCharToMultiByte(CP_ACP, 0, wide[i], -1, &text[0], bytes, NULL, NULL);
        result.push_back(text.c_str());
    }
    LocalFree(wide);
    return result;
}

std::string withBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

std::string fullPath(const std::string& path) {
    char full[kPathSize];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, NULL);
    return length > 0 && length < sizeof full ? std::string(full) : path;
}

std::string besideThisProgram(const char* name) {
    char folder[kPathSize];
    if (!executableFolder(folder)) folder[0] = '\0';
    return folder + std::string(name);
}

int usage() {
    say("usage: CHECKDISC [--title TITLE] [--setup SETUP.EXE] DISC_FOLDER [N=FOLDER_OF_DISC_N ...]");
    return 2;
}

} // namespace

std::vector<std::string> takeErrorBoxes() {
    std::vector<std::string> boxes;
    boxes.swap(collectedBoxes);
    return boxes;
}

void say(const std::string& text) {
    std::string line = text + "\n";
    int count = MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), NULL, 0);
    std::vector<wchar_t> wide(count);
    MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), wide.data(), count);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, NULL, 0, NULL, NULL);
    std::vector<char> utf8(bytes);
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, utf8.data(), bytes, NULL, NULL);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), (DWORD)utf8.size(), &written, NULL);
}

std::string quotedText(const std::string& text) {
    bool printable =
        text.empty() || MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(), (int)text.size(), NULL, 0) > 0;
    for (size_t i = 0; printable && i < text.size(); ++i) {
        unsigned char byte = (unsigned char)text[i];
        // A trail byte may be below 0x80, never below 0x40.
        printable = byte >= 0x20 && byte != 0x7F;
    }
    if (printable) return "\"" + text + "\"";
    std::string hex = "the bytes";
    for (unsigned char byte : text) {
        char two[4];
        snprintf(two, sizeof two, " %02X", byte);
        hex += two;
    }
    return hex + " (no text code page 932 can show)";
}

void fault(CheckRun& run, const std::string& text) {
    ++run.faults;
    say("  FAULT: " + text);
}

void warning(CheckRun& run, const std::string& text) {
    ++run.warnings;
    say("  warning: " + text);
}

void section(const std::string& title) {
    say(title);
}

std::string keyName(SetupKeyId id, int number) {
    char name[kKeyNameSize];
    setupKeyName(id, number, name);
    return name;
}

bool keyWasReplaced(const CheckRun& run, SetupKeyId id, int number) {
    std::string key = keyName(id, number);
    for (const std::string& replaced : run.replacedKeys)
        if (lstrcmpiA(replaced.c_str(), key.c_str()) == 0) return true;
    return false;
}

int main() {
    CheckRun run;
    run.title = kExpectedGameTitle;
    run.setupExe = besideThisProgram("SETUP.EXE");
    std::vector<std::string> args = arguments();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--title" && i + 1 < args.size()) {
            run.title = args[++i];
        } else if (arg == "--setup" && i + 1 < args.size()) {
            run.setupExe = fullPath(args[++i]);
        } else if (arg.size() > 2 && arg[0] >= '0' && arg[0] <= '9' && arg[1] == '=') {
            run.extraDiscs.push_back({arg[0] - '0', withBackslash(fullPath(arg.substr(2)))});
        } else if (run.discRoot.empty() && !arg.empty() && arg[0] != '-') {
            run.discRoot = withBackslash(fullPath(arg));
        } else {
            return usage();
        }
    }
    if (run.discRoot.empty()) return usage();

    resetSetupState();
    setErrorBoxHandler(collectErrorBox);
    bool discFits = useDiscAt(run.discRoot.c_str());
    say("Checking the disc " + run.discRoot + " for the edition \"" + run.title + "\" (update archive of " +
        run.setupExe + ")");

    std::string discIni = g_state.setupIniPath;
    if (!discFits) {
        // The setup reads its disc from a drive's root; a folder this deep
        // cannot stand for one in the setup's paths.
        fault(run, "the disc's folder " + run.discRoot + " is too long for a path of the setup's (" +
                       std::to_string(kPathSize - 1) + " bytes with SETUP.INI): give a shorter one, or the drive");
    } else if (GetFileAttributesA(discIni.c_str()) == INVALID_FILE_ATTRIBUTES) {
        fault(run, "there is no SETUP.INI in the disc's root: the setup would not find the disc");
    } else {
        section("Title");
        if (discNamesTitle(discIni.c_str(), run.title.c_str())) {
            say("  GameTitle names this edition's title: the setup finds the disc");
        } else {
            char named[kMessageSize];
            readIniString(kSetupSection, kSetupKeys[kKeyGameTitle].name, named, sizeof named, discIni.c_str());
            fault(run, keyName(kKeyGameTitle) + " is \"" + named + "\", but this edition looks for \"" + run.title +
                           "\" (byte for byte): the setup would not find the disc and would ask for it");
        }
        section("Text of SETUP.INI (its bytes)");
        int before = run.warnings;
        checkIniBytes(run, discIni, "SETUP.INI", true);
        if (run.warnings == before) say("  code page 932 text; no value ends in half a character");
        checkConfiguration(run);
        checkUnreadKeys(run);
        checkDestination(run);
        checkInstallFiles(run);
        checkGameDefinition(run);
        checkInstalledNames(run);
        checkBanners(run);
        checkDirectX(run);
        checkPlayerHarms(run);
        checkUpdateArchive(run);
        checkUnreadUpdateLines(run);
        checkDiscSetup(run);
        checkNames(run);
    }

    say("");
    say(std::to_string(run.faults) + " fault(s), " + std::to_string(run.warnings) + " warning(s): " +
        (run.faults == 0 ? "the setup would install from this disc" : "the setup would not install from this disc"));
    return run.faults == 0 ? 0 : 1;
}
