#include "install/embedded_update.h"

#include "common/common.h"
#include "config/config.h"

bool updateFileKeyName(int number, char (&name)[kUpdateKeyNameSize]) {
    return formatText(name, "%s%02i", kUpdateFileKey, number);
}

int32_t collectUpdateItems(const char* iniPath, int32_t type, UpdateItem (&items)[kMaxUpdateItems]) {
    int32_t count = 0;
    for (int i = 0; i < kMaxUpdateItems; ++i) {
        char key[kUpdateKeyNameSize];
        if (!updateFileKeyName(i, key)) break;
        // Read into a buffer larger than a path, so that a value that would
        // not fit one is seen whole and refused rather than cut short into
        // the name of some other file.
        char value[kMessageSize];
        if (!readIniString(kUpdateSection, key, value, sizeof value, iniPath)) break;
        const char* path = value;
        if (value[1] == ',') {
            // A prefix byte that is not one of the digits 0 to 2 never
            // matches: the type is always one of them.
            if (value[0] - '0' != type) continue;
            path = value + 2;
        }
        UpdateItem& item = items[count];
        if (copyText(item.path, path)) {
            item.nameOffset = memberNameOffset(item.path);
        } else {
            item.path[0] = '\0';
            item.nameOffset = kUpdateItemTooLong;
        }
        ++count;
    }
    return count;
}

bool overwriteOnlyIsOn(const char* iniPath) {
    char value[kPathSize];
    if (!readIniString(kUpdateSection, kOverwriteOnlyKey, value, sizeof value, iniPath)) return false;
    // The decimal reading is not 0 exactly when one of its digits is not:
    // looking at the digits rather than converting them keeps a long number
    // from wrapping round to 0.
    const char* p = value;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '-' || *p == '+') ++p;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (*p != '0') return true;
    return false;
}
