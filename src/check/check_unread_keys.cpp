/*
 * Compares the raw lines of two INI files with what the setup asks for, and warns about lines,
 * list items and archive members that go unused. checkUnreadKeys sorts the lines of SETUP.INI with
 * keyIsRead and numberedPastCount, both built on numbersRead, then has checkListTail look at list
 * values through readListTail. checkUnreadUpdateLines does similar work for UPDATE.INI, extracted
 * from run.updateArchive, and then matches the archive's members against the items. The counts
 * come from g_state.config, so the configuration has to be loaded first, and the update archive
 * has to be opened before the second check.
 */
#include "check/check.h"

#include "archive/archive_format.h"
#include "archive/archive_reader.h"

#include "common/common.h"
#include "config/config.h"
#include "config/setup_keys.h"
#include "install/embedded_update.h"
#include "wizard/wizard.h"

#include <stdlib.h>
#include <string.h>

namespace {

// How many of a numbered key the loader asks for, as far as it read the
// file: KEY0 up to KEY(n-1).
int numbersRead(SetupKeyId id) {
    // The install keys and the shortcuts follow the loaded configuration; other keys use the fixed
    // count in their table entry. Shortcuts is clamped to 0 to kMaxShortcuts, so -1 gives 0 and
    // callers can loop up to the result. A key without numbers gives the table's 0, which callers
    // handle themselves.
    switch (id) {
    case kKeyInstallTitle:
    case kKeyInstallFiles:
    case kKeyInstallSize: return offeredTypeCount(g_state.config);
    case kKeyShortcut:
        return g_state.config.Shortcuts < 0               ? 0
               : g_state.config.Shortcuts < kMaxShortcuts ? g_state.config.Shortcuts
                                                          : kMaxShortcuts;
    default: return kSetupKeys[id].numbered;
    }
}

// What the player misses of a numbered key past its count.
const char* pastCount(SetupKeyId id) {
    if (id == kKeyShortcut) return "past Shortcuts: the setup never makes that shortcut";
    return "past InstallSelects: the wizard never offers that type, and the setup never copies it";
}

// The key of the table that `key` is with a number past what the loader
// asks for, or kNoSetupKey.
SetupKeyId numberedPastCount(const std::string& key) {
    for (int id = 0; id < kSetupKeyCount; ++id) {
        const SetupKey& entry = kSetupKeys[id];
        if (entry.numbered == 0) continue;
        size_t length = strlen(entry.name);
        // At least one character has to follow the table name, so the bare name is no match here.
        if (key.size() <= length || lstrcmpiA(key.substr(0, length).c_str(), entry.name) != 0) continue;
        std::string number = key.substr(length);
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        // Only the form the loader writes, without leading zeros.
        if (number.size() > 1 && number[0] == '0') continue;
        // More than three digits count as 1000 without being converted, so a long run of digits
        // never overflows in atoi.
        int n = number.size() > 3 ? 1000 : atoi(number.c_str());
        if (n >= numbersRead((SetupKeyId)id)) return (SetupKeyId)id;
    }
    return kNoSetupKey;
}

// Whether the loader asks for this key, as far as it read the file.
bool keyIsRead(const std::string& key) {
    for (int id = 0; id < kSetupKeyCount; ++id) {
        // A key without numbers still has one name to compare, hence the count of 1. With two
        // shortcuts configured, numbers 0 and 1 are tried; number 2 matches nothing here and is
        // left to numberedPastCount.
        int count = kSetupKeys[id].numbered > 0 ? numbersRead((SetupKeyId)id) : 1;
        for (int i = 0; i < count; ++i) {
            char name[kKeyNameSize];
            setupKeyName((SetupKeyId)id, i, name);
            if (lstrcmpiA(name, key.c_str()) == 0) return true;
        }
    }
    return false;
}

// The items of a list value after those the loader takes.
void checkListTail(CheckRun& run, SetupKeyId id, int number, int most, const char* lost) {
    if (keyWasReplaced(run, id, number)) return;
    char key[kKeyNameSize];
    setupKeyName(id, number, key);
    ListTail tail;
    if (!readListTail(key, kSetupKeys[id].size, most, &tail) || tail.dropped.empty()) return;
    std::string dropped;
    for (const std::string& item : tail.dropped) dropped += (dropped.empty() ? "\"" : ", \"") + item + "\"";
    // The count taken tells why the loader stopped: equal to most, the limit was reached; below
    // it, a blank item ended the list early. With most at 3, a list of one item, a blank and
    // another item gives taken 1 and the last item as dropped.
    warning(run, std::string(key) + " holds " + dropped +
                     (tail.taken == most ? " past the " : " after a blank item, past its ") +
                     std::to_string(tail.taken) + " item(s) the setup takes: " + lost);
}

} // namespace

// Adds to tail->taken and tail->dropped without resetting them, so the caller has to pass a fresh
// ListTail. Returns false, with the tail untouched, when the value cannot be read; a list with
// nothing left over still returns true.
bool readListTail(const char* key, size_t valueSize, int most, ListTail* tail) {
    std::vector<char> value(valueSize);
    if (!readIniString(kSetupSection, key, value.data(), value.size(), g_state.setupIniPath)) return false;
    ListCursor cursor = {value.data(), false, 0};
    char item[kPathSize];
    while (tail->taken < most && readListItem(item, &cursor)) ++tail->taken;
    // Further items, each separator after the stop stepped over as the
    // loader never does.
    for (;;) {
        if (readListItem(item, &cursor)) {
            tail->dropped.push_back(item);
            continue;
        }
        // An item that is too long ends the search, so whatever follows it is not listed.
        // Otherwise the cursor moves on by one character, without which the same failed read would
        // repeat forever.
        if (*cursor.position == '\0' || cursor.itemTooLong) break;
        ++cursor.position;
    }
    return true;
}

void checkUnreadKeys(CheckRun& run) {
    section("Lines of SETUP.INI the setup never reads");
    int before = run.warnings;
    DWORD size = 0;
    char* image = (char*)readWholeFile(g_state.setupIniPath, &size);
    if (image == NULL) return;
    // Built with the size, so zero bytes in the file stay in the string instead of cutting it
    // short.
    std::string bytes(image, size);
    GlobalFree(image);
    // A file the profile reader decodes otherwise has its own warning.
    if (textEncodingProblem(bytes) != NULL) {
        say("  not looked at: the file is not code page 932 text");
        return;
    }
    std::vector<IniLine> lines = iniKeyLines(bytes);
    for (size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        std::string where = "line " + std::to_string(line.line) + ": " + line.key + "=" + line.value;
        if (line.section.empty()) {
            warning(run, where + " stands above [SETUP]: the setup never reads it");
            continue;
        }
        if (lstrcmpiA(line.section.c_str(), kSetupSection) != 0) {
            warning(run, where + " stands in the section [" + line.section + "]: the setup reads [SETUP] only");
            continue;
        }
        const IniLine* first = NULL;
        for (size_t k = 0; k < i && first == NULL; ++k)
            if (lstrcmpiA(lines[k].section.c_str(), kSetupSection) == 0 &&
                lstrcmpiA(lines[k].key.c_str(), line.key.c_str()) == 0)
                first = &lines[k];
        if (first != NULL) {
            warning(run, where + " gives " + line.key + " a second time: the profile reader takes the first, \"" +
                             first->value + "\" (line " + std::to_string(first->line) + "), and never this one");
            continue;
        }
        if (keyIsRead(line.key)) {
            // The profile reader knows no comment after a value.
            size_t comment = line.value.find(';');
            // A semicolon counts only with a space or tab before it: "a ;b" is reported, "a;b" is
            // not. Testing for a position above 0 first keeps comment - 1 inside the string.
            if (comment != std::string::npos && comment > 0 &&
                (line.value[comment - 1] == ' ' || line.value[comment - 1] == '\t'))
                warning(run, where + ": the profile reader keeps \"" + line.value.substr(comment) +
                                 "\" as part of the value, not as a comment: the setup takes all of \"" + line.value +
                                 "\"");
            continue;
        }
        SetupKeyId past = numberedPastCount(line.key);
        if (past != kNoSetupKey)
            warning(run, where + " is " + pastCount(past));
        else
            warning(run, where + " is no key the setup reads: its value is never used");
    }
    checkListTail(run, kKeySetupBmp, 0, kMaxSetupBmps, "the wizard never shows them");
    checkListTail(run, kKeyAdditionalUninstallFiles, 0, kMaxAdditionalUninstallFiles,
                  "the uninstaller is never told to remove them");
    // Stops at the shortcuts that are read; lines with higher numbers were reported in the loop
    // above.
    for (int j = 0; j < numbersRead(kKeyShortcut); ++j)
        checkListTail(run, kKeyShortcut, j, 3,
                      "a shortcut is its target, its name and its icon, and the rest is "
                      "never used");
    checkListTail(run, kKeyExecApp, 0, 2, "the follow-up program is handed only the first argument");
    // The list checks add to the same counter, so "none" is said only if they were silent too.
    if (run.warnings == before) say("  none");
}

// UPDATE.INI as collectUpdateItems reads it: UpdateFile00 upwards in
// [UPDATE], up to the first that is missing and at most kMaxUpdateItems of
// them, each with its type prefix; and OverwriteOnly. Other sections are
// the edition's own notes (the sample names its game in [SETUP]).
void checkUnreadUpdateLines(CheckRun& run) {
    const uint8_t* directory = run.updateArchive.directory;
    // Without an opened archive there is nothing to compare, and the check ends before its heading
    // is printed.
    if (directory == NULL) return;
    section("Lines of UPDATE.INI and members of the update archive the setup never reads");
    int before = run.warnings;
    char path[kPathSize];
    DWORD length = GetTempPathA(sizeof path, path);
    if (length == 0 || length >= sizeof path || !joinPath(path, "CHECKUPD.INI") ||
        !extractArchiveMember(run.updateArchive, "UPDATE.INI", path)) {
        takeErrorBoxes();
        return;
    }
    DWORD size = 0;
    char* image = (char*)readWholeFile(path, &size);
    // Deleted before the result is tested, so a failed read leaves no copy in the temporary folder
    // either.
    DeleteFileA(path);
    if (image == NULL) return;
    std::string bytes(image, size);
    GlobalFree(image);
    if (textEncodingProblem(bytes) != NULL) return;

    std::vector<IniLine> lines = iniKeyLines(bytes);
    // The numbers collectUpdateItems reads: up to the first missing one.
    std::vector<bool> present(kMaxUpdateItems, false);
    for (const IniLine& line : lines) {
        // An empty value counts as a missing number, so it ends the run of items just as an absent
        // line does.
        if (lstrcmpiA(line.section.c_str(), kUpdateSection) != 0 || line.value.empty()) continue;
        for (int i = 0; i < kMaxUpdateItems; ++i) {
            char key[kUpdateKeyNameSize];
            updateFileKeyName(i, key);
            if (lstrcmpiA(key, line.key.c_str()) == 0) present[i] = true;
        }
    }
    // The first gap decides: with numbers 0, 1 and 3 present, read becomes 2, and number 3 is
    // later reported as coming after the missing 2.
    int read = 0;
    while (read < kMaxUpdateItems && present[read]) ++read;
    std::vector<std::string> named;
    for (size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        std::string where = "UPDATE.INI line " + std::to_string(line.line) + ": " + line.key + "=" + line.value;
        if (line.section.empty()) {
            warning(run, where + " stands above [UPDATE]: the setup never reads it");
            continue;
        }
        if (lstrcmpiA(line.section.c_str(), kUpdateSection) != 0) continue;
        bool twice = false;
        for (size_t k = 0; k < i && !twice; ++k)
            twice = lstrcmpiA(lines[k].section.c_str(), kUpdateSection) == 0 &&
                    lstrcmpiA(lines[k].key.c_str(), line.key.c_str()) == 0;
        if (twice) {
            warning(run, where + " gives " + line.key +
                             " a second time: the profile reader takes the first, and "
                             "never this one");
            continue;
        }
        if (lstrcmpiA(line.key.c_str(), kOverwriteOnlyKey) == 0) continue;
        int number = -1;
        // Tries numbers 0 to 99 rather than stopping at kMaxUpdateItems, so that a number past the
        // limit is recognised and gets its own warning below.
        for (int n = 0; n < 100 && number < 0; ++n) {
            char key[kUpdateKeyNameSize];
            updateFileKeyName(n, key);
            if (lstrcmpiA(key, line.key.c_str()) == 0) number = n;
        }
        if (number < 0) {
            warning(run, where + " is no key the setup reads: its value is never used");
            continue;
        }
        if (number >= kMaxUpdateItems) {
            char last[kUpdateKeyNameSize];
            updateFileKeyName(kMaxUpdateItems - 1, last);
            warning(run, where + " is past " + last + ": the setup reads " + std::to_string(kMaxUpdateItems) +
                             " corrected files at most, and never writes this one");
            continue;
        }
        if (number >= read) {
            char gap[kUpdateKeyNameSize];
            updateFileKeyName(read, gap);
            warning(run, where + " comes after a gap (no " + gap +
                             "): the setup stops at the first missing number and never writes this one");
            continue;
        }
        std::string item = line.value;
        // A comma as second character marks a type prefix. "2,sub\a.dat" gives type 2 and leaves
        // "sub\a.dat"; with two types offered, 0 and 1, it is reported. A character that is no
        // digit falls outside the range as well.
        if (item.size() > 1 && item[1] == ',') {
            int type = item[0] - '0';
            if (type < 0 || type >= offeredTypeCount(g_state.config))
                warning(run, where + " is for type " + item.substr(0, 1) +
                                 ", which the wizard never offers (types 0 "
                                 "to " +
                                 std::to_string(offeredTypeCount(g_state.config) - 1) + "): the setup never writes it");
            item = item.substr(2);
        }
        // Only the name after the folder part is kept, since that is what the archive's members
        // are called. Items for a type not offered are added too, so their members are not
        // reported a second time below.
        named.push_back(item.substr(memberNameOffset(item.c_str())));
    }
    // Members that no item read names: the archive carries them for nothing.
    ArchiveHeader header = loadArchiveHeader(directory);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        const char* field = (const char*)directory + kArchiveHeaderSize + kArchiveEntrySize * i;
        // A name that fills its field without a terminating zero is skipped, because building the
        // string from it would read on past the field.
        if (memchr(field, '\0', kArchiveNameFieldSize) == NULL) continue;
        std::string member = field;
        // UPDATE.INI is read by the setup itself without an item naming it, so it starts out as
        // listed.
        bool listed = lstrcmpiA(member.c_str(), "UPDATE.INI") == 0;
        for (const std::string& name : named) listed = listed || lstrcmpiA(name.c_str(), member.c_str()) == 0;
        if (!listed)
            warning(run, "the update archive holds \"" + member + "\", which no " + kUpdateFileKey +
                             " the setup reads names: "
                             "it is never written");
    }
    if (run.warnings == before) say("  none");
}
