#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "config/setup_keys.h"

#include <stdio.h>

namespace {

// How many of KEY0, KEY1, ... the file holds one after another, up to
// the most the setup takes: a count the loader refused is replaced by this, so that the keys
// it would have asked for are not reported as missing a second time.
int presentInOrder(SetupKeyId id, SetupKeyId alsoId, const char* file) {
    int count = 0;
    for (; count < kSetupKeys[id].numbered; ++count) {
        char key[kKeyNameSize], value[8];
        setupKeyName(id, count, key);
        if (!readIniString(kSetupSection, key, value, sizeof value, file)) break;
        if (alsoId == kNoSetupKey) continue;
        setupKeyName(alsoId, count, key);
        if (!readIniString(kSetupSection, key, value, sizeof value, file)) break;
    }
    return count;
}

// A value the loader takes for the key, so that it goes on to the next
// one. The "?" names no file, and the checks that follow skip replaced keys.
std::string replacementFor(const ConfigError& error, const char* file) {
    bool tooMany = error.kind == kConfigCountOver;
    if (error.key == kKeyInstallSelects)
        return tooMany ? std::to_string(presentInOrder(kKeyInstallTitle, kKeyInstallFiles, file)) : "0";
    if (error.key == kKeyShortcuts)
        return tooMany ? std::to_string(presentInOrder(kKeyShortcut, kNoSetupKey, file)) : "0";
    if (error.key == kKeyShortcut || error.key == kKeyExecApp) return "?,?";
    return "?";
}

// The lone lead byte that made the loader miss this key, if the file's
// bytes show one.
std::string swallowedBy(const CheckRun& run, const std::string& key) {
    for (const auto& swallowed : run.swallowedKeys)
        if (lstrcmpiA(swallowed.first.c_str(), key.c_str()) == 0)
            return " (a consequence of the lone lead byte that ends " + swallowed.second + ", above)";
    return "";
}

// Only blanks and digits: anything after the digits is dropped without a
// word ("2.2MB" is 2 bytes).
bool isPlainNumber(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    if (*text < '0' || *text > '9') return false;
    while (*text >= '0' && *text <= '9') ++text;
    while (*text == ' ' || *text == '\t') ++text;
    return *text == '\0';
}

// Values the loader takes without a word, but not as the disc means them.
void checkSilentValues(CheckRun& run) {
    const SetupConfig& config = g_state.config;
    char number[kNumberSize];
    for (int t = 0; t < offeredTypeCount(g_state.config); ++t) {
        char key[kKeyNameSize];
        setupKeyName(kKeyInstallSize, t, key);
        if (!readIniString(kSetupSection, key, number, kSetupKeys[kKeyInstallSize].size, g_state.setupIniPath) ||
            isPlainNumber(number))
            continue;
        char bytes[32];
        snprintf(bytes, sizeof bytes, "%llu", (unsigned long long)config.installTypes[t].size);
        warning(run, std::string(key) + " \"" + number + "\" is not a plain number of bytes: the setup reads it as " +
                         bytes +
                         " bytes, shows that size in the wizard and asks the destination for only that much "
                         "free space");
    }
    if (readIniString(kSetupSection, kSetupKeys[kKeyInstallDirectX].name, number, kSetupKeys[kKeyInstallDirectX].size,
                      g_state.setupIniPath) &&
        (parseInt32(number) & 3) == 0)
        warning(run, keyName(kKeyInstallDirectX) + "=" + number +
                         " still offers the DirectX step, with the core runtime alone: any value does; only a "
                         "missing key leaves the step out");
}

} // namespace

// The loader stops at its first error. To hear of the next one, the key
// that the error names gets a value the loader takes, in a scratch copy of
// the file, and the loader runs again, until it loads: each rule is the
// loader's own, the checker only decides where to look further.
void checkConfiguration(CheckRun& run) {
    section("Configuration (SETUP.INI, as the setup's loader reads it)");
    char scratch[kPathSize];
    DWORD length = GetTempPathA(sizeof scratch, scratch);
    if (length == 0 || length >= sizeof scratch || !joinPath(scratch, "CHECKDISC.INI") ||
        !CopyFileA(g_state.setupIniPath, scratch, FALSE)) {
        fault(run, "SETUP.INI cannot be copied to the temporary folder to be read");
        return;
    }
    SetFileAttributesA(scratch, FILE_ATTRIBUTE_NORMAL);

    // Every round replaces one more key; a file has far fewer keys than this.
    const int kMaxRounds = 80;
    for (int round = 0; round < kMaxRounds; ++round) {
        bool loaded = loadSetupConfig(scratch);
        std::vector<std::string> boxes = takeErrorBoxes();
        if (loaded && boxes.empty()) {
            say(run.replacedKeys.empty() ? "  loads without a message"
                                         : "  with the keys above replaced, the rest of the file loads");
            break;
        }
        // The setup shows only the first of these; each later one is what it
        // would show once the ones before are mended.
        const ConfigError error = g_state.configError;
        std::string key;
        if (error.kind != kConfigNoError && error.key >= 0 && error.key < kSetupKeyCount) {
            char name[kKeyNameSize];
            setupKeyName((SetupKeyId)error.key, error.number, name);
            key = name;
        }
        for (const std::string& box : boxes)
            fault(run, (round == 0 ? "the setup shows " : "once that is mended, the setup shows ") + box + " and ends" +
                           swallowedBy(run, key));
        if (key.empty() || keyWasReplaced(run, (SetupKeyId)error.key, error.number)) {
            say("  (the loader cannot be taken past this message; later keys are not checked)");
            break;
        }
        std::string replacement = replacementFor(error, scratch);
        if (error.key == kKeyInstallSelects || error.key == kKeyShortcuts)
            say("  (the checker goes on with " + key + "=" + replacement + ", the keys the file holds for it)");
        if (!WritePrivateProfileStringA(kSetupSection, key.c_str(), replacement.c_str(), scratch)) {
            say("  (the scratch copy cannot be written; later keys are not checked)");
            break;
        }
        run.replacedKeys.push_back(key);
    }
    // The loader has now read the file as far as it can, with the replaced
    // keys standing in; later checks use that configuration, and read the
    // disc's own file at setupIniPath.
    DeleteFileA(scratch);
    captionLoadedTitle();

    checkCutValues(run);
    checkSilentValues(run);
    int types = offeredTypeCount(g_state.config);
    if (g_state.config.InstallSelects <= 0)
        warning(run, keyName(kKeyInstallSelects) + "=" + std::to_string(g_state.config.InstallSelects) +
                         " gives no installation type: the wizard offers nothing to choose, and the setup copies "
                         "nothing, yet makes the shortcuts and records the game as installed");
    else if (!keyWasReplaced(run, kKeyInstallSelects) &&
             (g_state.config.DefaultSelect < 0 || g_state.config.DefaultSelect >= types))
        warning(run, keyName(kKeyDefaultSelect) + "=" + std::to_string(g_state.config.DefaultSelect) +
                         " names no installation type (0 to " + std::to_string(types - 1) +
                         "): the wizard preselects type 0");
}
