// The list tokenizer of SETUP.INI values with its disc prefixes, on
// arbitrary values, against a reference reading of the list rules.
#include "config/config.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The value as the loader holds it: cut at its first NUL and to what the
    // largest value buffer takes.
    int32_t startDisc = data[0] % 10;
    std::string value = splitAtNul(data + 1, size - 1, 1)[0];
    if (value.size() > (size_t)kMessageSize - 2) value.resize(kMessageSize - 2);
    HeapText text(value);

    bool referenceTooLong;
    std::vector<ReferenceItem> expected = referenceListItems(value, startDisc, kMessageSize, &referenceTooLong);

    ListCursor cursor = {text.get(), false, startDisc};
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
            int32_t disc = cursor.discNumber;
            if (!cursor.itemTooLong) {
                FUZZ_CHECK(!readListItem(item, &cursor));
                FUZZ_CHECK(cursor.position == stop && cursor.discNumber == disc);
            }
            break;
        }
        FUZZ_CHECK(cursor.position > before);
        FUZZ_CHECK(taken < expected.size());
        FUZZ_CHECK(memchr(item, '\0', kPathSize) != NULL);
        FUZZ_CHECK(expected[taken].text == item);
        FUZZ_CHECK(expected[taken].disc == cursor.discNumber);
        FUZZ_CHECK(cursor.discNumber >= 0 && cursor.discNumber <= 9);
        for (const char* p = item; *p != '\0'; ++p) FUZZ_CHECK(!isReferenceSeparator(*p));
        ++taken;
    }
    free(item);
    return 0;
}
