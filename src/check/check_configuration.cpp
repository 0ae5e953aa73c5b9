#include "check/check.h"

#include "common/common.h"
#include "config/config.h"

#include <string.h>

namespace {

const char kConfigPrefix[] = "SETUP.INI : ";

// The key a configuration message names: the word after the prefix. Two
// messages spell their key differently from the file.
std::string keyOfMessage(const std::string& text) {
    if (text.compare(0, sizeof kConfigPrefix - 1, kConfigPrefix) != 0) return "";
    std::string rest = text.substr(sizeof kConfigPrefix - 1);
    std::string key = rest.substr(0, rest.find(' '));
    if (key == "SetupBmps") return "SetupBmp";
    if (key == "InstallSelect") return "InstallSelects";
    return key;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// A value the loader takes for the key, so that it goes on to the next
// one. The "?" names no file, and the checks that follow skip replaced keys.
std::string replacementFor(const std::string& key, const std::string& message) {
    bool tooMany = message.find("オーバー") != std::string::npos;
    if (key == "InstallSelects") return tooMany ? "3" : "0";
    if (key == "Shortcuts") return tooMany ? "10" : "0";
    if (startsWith(key, "Shortcut") || key == "ExecApp") return "?,?";
    return "?";
}

void loadOnce(const char* iniPath) {
    memset(&g_state.config, 0, sizeof g_state.config);
    g_state.reportMissingKeys = true;
    copyText(g_state.setupIniPath, iniPath);
}

}  // namespace

// The loader stops at its first error. To hear of the next one, the key
// that the error names gets a value the loader takes, in a scratch copy of
// the file, and the loader runs again, until it loads: each rule is the
// loader's own, the checker only decides where to look further.
void checkConfiguration(CheckRun& run) {
    section("Configuration (SETUP.INI, as the setup's loader reads it)");
    std::string discIni = run.discRoot + "SETUP.INI";
    char scratch[kPathSize];
    DWORD length = GetTempPathA(sizeof scratch, scratch);
    if (length == 0 || length >= sizeof scratch || !joinPath(scratch, "CHECKDISC.INI") ||
        !CopyFileA(discIni.c_str(), scratch, FALSE)) {
        fault(run, "SETUP.INI cannot be copied to the temporary folder to be read");
        return;
    }
    SetFileAttributesA(scratch, FILE_ATTRIBUTE_NORMAL);

    // Every round replaces one more key; a file has far fewer keys than this.
    const int kMaxRounds = 80;
    for (int round = 0; round < kMaxRounds; ++round) {
        loadOnce(scratch);
        bool loaded = loadSetupConfig();
        std::vector<std::string> boxes = takeErrorBoxes();
        if (loaded && boxes.empty()) {
            say(run.replacedKeys.empty() ? "  loads without a message"
                                         : "  with the keys above replaced, the rest of the file loads");
            break;
        }
        // The setup shows only the first of these; each later one is what it
        // would show once the ones before are mended.
        for (const std::string& box : boxes)
            fault(run, (round == 0 ? "the setup shows " : "once that is mended, the setup shows ") + box + " and ends");
        std::string text = boxes.empty() ? "" : boxes.back().substr(boxes.back().find("] ") + 2);
        std::string key = keyOfMessage(text);
        if (key.empty() || keyWasReplaced(run, key)) {
            say("  (the loader cannot be taken past this message; later keys are not checked)");
            break;
        }
        if (!WritePrivateProfileStringA("SETUP", key.c_str(), replacementFor(key, text).c_str(), scratch)) {
            say("  (the scratch copy cannot be written; later keys are not checked)");
            break;
        }
        run.replacedKeys.push_back(key);
    }
    // The loader has now read the file as far as it can, with the replaced
    // keys standing in; later checks use that configuration.
    DeleteFileA(scratch);
    copyText(g_state.setupIniPath, discIni.c_str());
    formatText(g_state.setupCaption, "%s 修正セットアップ", g_state.config.GameTitle);

    if (g_state.config.InstallSelects <= 0)
        warning(run, "InstallSelects gives no installation type: the wizard offers nothing to choose");
}
