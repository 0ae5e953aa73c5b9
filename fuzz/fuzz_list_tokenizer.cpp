// The list tokenizer of SETUP.INI values with its disc prefixes, on
// arbitrary values, against a reference reading of the list rules.
#include "config/config.h"

#include "fuzz_support.h"

namespace {

bool separator(char c) {
    return c == '\0' || c == '\n' || c == '\r' || c == ',';
}

struct ReferenceItem {
    std::string text;
    int32_t disc;
};

// The list rules read once more: blanks before an item skipped, a second
// byte ':' makes the first a disc prefix, the item runs to the next
// separator, and a separator where an item should begin ends the list.
std::vector<ReferenceItem> referenceItems(const std::string& value, int32_t disc, bool* tooLong) {
    std::vector<ReferenceItem> items;
    *tooLong = false;
    const char* v = value.c_str();
    size_t pos = 0;
    for (;;) {
        while (v[pos] == ' ') ++pos;
        if (separator(v[pos])) return items;
        if (v[pos + 1] == ':') {
            disc = (v[pos] >= '0' && v[pos] <= '9') ? v[pos] - '0' : 0;
            pos += 2;
        }
        size_t end = pos;
        while (!separator(v[end])) ++end;
        if (end - pos >= (size_t)kPathSize) {
            *tooLong = true;
            return items;
        }
        items.push_back({value.substr(pos, end - pos), disc});
        if (v[end] == '\0') return items;
        pos = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The value as the loader holds it: cut at its first NUL and to what the
    // largest value buffer takes.
    int32_t startDisc = data[0] % 10;
    std::string value = splitAtNul(data + 1, size - 1, 1)[0];
    if (value.size() > (size_t)kMessageSize - 2) value.resize(kMessageSize - 2);
    HeapText text(value);

    bool referenceTooLong;
    std::vector<ReferenceItem> expected = referenceItems(value, startDisc, &referenceTooLong);

    g_state.currentDiscNumber = startDisc;
    ListCursor cursor = {text.get(), false};
    char* item = (char*)malloc(kPathSize);
    size_t taken = 0;
    for (;;) {
        const char* before = cursor.position;
        bool got = readListItem(item, &cursor);
        FUZZ_CHECK(cursor.position >= text.get() && cursor.position <= text.get() + value.size());
        if (!got) {
            FUZZ_CHECK(taken == expected.size());
            FUZZ_CHECK(cursor.itemTooLong == referenceTooLong);
            // Exhausted stays exhausted, without moving or touching the disc.
            const char* stop = cursor.position;
            int32_t disc = g_state.currentDiscNumber;
            if (!cursor.itemTooLong) {
                FUZZ_CHECK(!readListItem(item, &cursor));
                FUZZ_CHECK(cursor.position == stop && g_state.currentDiscNumber == disc);
            }
            break;
        }
        FUZZ_CHECK(cursor.position > before);
        FUZZ_CHECK(taken < expected.size());
        FUZZ_CHECK(memchr(item, '\0', kPathSize) != NULL);
        FUZZ_CHECK(expected[taken].text == item);
        FUZZ_CHECK(expected[taken].disc == g_state.currentDiscNumber);
        FUZZ_CHECK(g_state.currentDiscNumber >= 0 && g_state.currentDiscNumber <= 9);
        for (const char* p = item; *p != '\0'; ++p) FUZZ_CHECK(!separator(*p));
        ++taken;
    }
    free(item);
    return 0;
}
