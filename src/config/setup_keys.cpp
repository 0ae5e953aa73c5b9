#include "config/setup_keys.h"

#include "config/config.h"

#include <stdio.h>

void setupKeyName(SetupKeyId id, int number, char (&name)[kKeyNameSize]) {
    if (kSetupKeys[id].numbered > 0) snprintf(name, sizeof name, "%s%i", kSetupKeys[id].name, number);
    else snprintf(name, sizeof name, "%s", kSetupKeys[id].name);
}

bool readSetupKey(SetupKeyId id, int number, char* buffer, size_t bufferSize) {
    char name[kKeyNameSize];
    setupKeyName(id, number, name);
    size_t size = kSetupKeys[id].size < bufferSize ? kSetupKeys[id].size : bufferSize;
    if (readSetupString(name, buffer, size)) return true;
    if (g_state.reportMissingKeys) g_state.configError = {kConfigKeyMissing, id, number};
    return false;
}
