/*
 * Builds a key's name in the INI file from its table entry and number, and reads its value,
 * reporting a missing required key.
 */
#include "config/setup_keys.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"

#include <stdio.h>

void setupKeyName(SetupKeyId id, int number, char (&name)[kKeyNameSize]) {
    if (kSetupKeys[id].numbered > 0)
        snprintf(name, sizeof name, "%s%i", kSetupKeys[id].name, number);
    else
        snprintf(name, sizeof name, "%s", kSetupKeys[id].name);
}

bool readSetupKey(const char* iniPath, SetupKeyId id, int number, char* buffer, size_t bufferSize) {
    char name[kKeyNameSize];
    setupKeyName(id, number, name);
    // readIniString zero-fills as many bytes as it is told, so the smaller size protects a short
    // buffer.
    size_t size = kSetupKeys[id].size < bufferSize ? kSetupKeys[id].size : bufferSize;
    if (readIniString(kSetupSection, name, buffer, size, iniPath)) return true;
    // An optional key is never reported; a required one while the loader
    // reports missing keys.
    if (!kSetupKeys[id].required || !g_state.reportMissingKeys) return false;
    // Recorded before the message is formatted, so the key is known even when no box can be shown.
    g_state.configError = {kConfigKeyMissing, id, number};
    char message[kMessageSize];
    if (formatText(message, kConfigKeyMissingFormat, name)) showConfigError(message);
    return false;
}
