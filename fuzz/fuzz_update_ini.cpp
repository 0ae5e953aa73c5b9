// The UPDATE.INI reader on arbitrary files for each installation type:
// the items collected agree with the file's keys read one by one, every
// path stays terminated, and every name offset lies in its path just
// behind a backslash that is a character of its own.
#include "install/embedded_update.h"

#include "config/config.h"

#include "fuzz_support.h"

namespace {

std::string profileValue(const char* key, size_t bufferSize) {
    std::vector<char> buffer(bufferSize, '\0');
    GetPrivateProfileStringA("UPDATE", key, "", buffer.data(), (DWORD)(bufferSize - 1), "UPDATE.INI");
    return std::string(buffer.data());
}

// The decimal reading is not 0 exactly when a digit of it is not 0.
bool readsAsNonZero(const std::string& value) {
    size_t p = value.find_first_not_of(" \t");
    if (p == std::string::npos) return false;
    if (value[p] == '-' || value[p] == '+') ++p;
    for (; p < value.size() && value[p] >= '0' && value[p] <= '9'; ++p)
        if (value[p] != '0') return true;
    return false;
}

// Where the member name begins: behind the last backslash that starts a
// character; nothing behind a lead byte at the very end counts.
int32_t referenceNameOffset(const std::string& path) {
    int32_t offset = 0;
    for (size_t start : characterStarts(path)) {
        if (standinIsLeadByte((unsigned char)path[start]) && start + 1 == path.size()) break;
        if (isSingleByteCharacter(path, start, '\\')) offset = (int32_t)start + 1;
    }
    return offset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    resetSetupState();
    int32_t type = data[0] % kMaxInstallTypes;
    standinSetProfile((const char*)data + 1, size - 1);
    standinResetBoxes();

    FUZZ_CHECK(overwriteOnlyIsOn("UPDATE.INI") == readsAsNonZero(profileValue("OverwriteOnly", kPathSize)));

    UpdateItem items[kMaxUpdateItems];
    int32_t count = collectUpdateItems("UPDATE.INI", type, items);
    FUZZ_CHECK(g_standinBoxes.count == 0);
    FUZZ_CHECK(count >= 0 && count <= kMaxUpdateItems);
    int expected = 0;
    for (int i = 0; i < kMaxUpdateItems; ++i) {
        char key[16];
        snprintf(key, sizeof key, "UpdateFile%02i", i);
        std::string value = profileValue(key, kMessageSize);
        if (value.empty()) break;
        std::string path = value;
        if (value.size() >= 2 && value[1] == ',') {
            if (value[0] - '0' != type) continue;
            path = value.substr(2);
        }
        FUZZ_CHECK(expected < count);
        const UpdateItem& item = items[expected++];
        FUZZ_CHECK(memchr(item.path, '\0', sizeof item.path) != NULL);
        if (path.size() >= (size_t)kPathSize) {
            FUZZ_CHECK(item.path[0] == '\0' && item.nameOffset == kUpdateItemTooLong);
            continue;
        }
        FUZZ_CHECK(path == item.path);
        FUZZ_CHECK(item.nameOffset >= 0 && (size_t)item.nameOffset <= path.size());
        FUZZ_CHECK(item.nameOffset == 0 || path[item.nameOffset - 1] == '\\');
        FUZZ_CHECK(item.nameOffset == referenceNameOffset(path));
    }
    FUZZ_CHECK(expected == count);
    return 0;
}
