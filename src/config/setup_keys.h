// The keys of SETUP.INI: one table that the loader reads through and that
// the disc checker walks, so that both always agree on a key's name, its
// numbering and the buffer its value is cut to.
#pragma once

#include "config/setup_state.h"

#include <stddef.h>

// The one section of SETUP.INI the setup reads.
inline constexpr char kSetupSection[] = "SETUP";

enum SetupKeyId : int32_t {
    kKeyCompanyName,
    kKeyGameTitle,
    kKeyGameDir,
    kKeyGameExe,
    kKeyUninstExe,
    kKeySetupBmp,
    kKeyInstallSelects,
    kKeyInstallTitle,
    kKeyInstallFiles,
    kKeyShortcuts,
    kKeyShortcut,
    kKeyGameClass,
    kKeyDefaultSelect,
    kKeyInstallSize,
    kKeyDiskCheckFile,
    kKeyExecApp,
    kKeyInstallDirectX,
    kKeyInstallDXMessage,
    kKeySelectSetupMessage,
    kKeyAdditionalUninstallFiles,
    kSetupKeyCount,
    kNoSetupKey = -1,
};

struct SetupKey {
    const char* name; // without its number
    int numbered;     // KEY0 to KEY(numbered-1); 0 for a key without a number
    size_t size;      // the buffer the value is read into: longer values are cut to size - 1 bytes
    bool required;    // a missing or empty value ends the loader
};

// In the order the loader reads them.
inline constexpr SetupKey kSetupKeys[kSetupKeyCount] = {
    {"CompanyName", 0, kPathSize, true},
    {"GameTitle", 0, kPathSize, true},
    {"GameDir", 0, kPathSize, true},
    {"GameExe", 0, kPathSize, true},
    {"UninstExe", 0, kPathSize, true},
    {"SetupBmp", 0, kMessageSize, true},
    {"InstallSelects", 0, kNumberSize, true},
    {"InstallTitle", kMaxInstallTypes, kPathSize, true},
    {"InstallFiles", kMaxInstallTypes, kMessageSize, true},
    {"Shortcuts", 0, kNumberSize, true},
    {"Shortcut", kMaxShortcuts, kPathSize, true},
    {"GameClass", 0, kPathSize, false},
    {"DefaultSelect", 0, kNumberSize, false},
    {"InstallSize", kMaxInstallTypes, kNumberSize, false},
    {"DiskCheckFile", kDiscCount, kPathSize, false},
    {"ExecApp", 0, kPathSize, false},
    {"InstallDirectX", 0, kNumberSize, false},
    {"InstallDXMessage", 0, kMessageSize, false},
    {"SelectSetupMessage", 0, kMessageSize, false},
    {"AdditionalUninstallFiles", 0, kMessageSize, false},
};

// Room for the longest full key name and its number.
enum : int { kKeyNameSize = 40 };

// The full name of a key: the table's name, with the number for a
// numbered key (InstallFiles2).
void setupKeyName(SetupKeyId id, int number, char (&name)[kKeyNameSize]);

// The key's value in the file iniPath as readSetupString reads it, into its
// table buffer size; bufferSize must be at least that (a smaller buffer is
// never overrun: the value is cut to it). A required key that is missing, while the loader
// reports missing keys, shows the loader's box and records the error.
bool readSetupKey(const char* iniPath, SetupKeyId id, int number, char* buffer, size_t bufferSize);
template <size_t N> bool readSetupKey(const char* iniPath, SetupKeyId id, int number, char (&buffer)[N]) {
    return readSetupKey(iniPath, id, number, buffer, N);
}
