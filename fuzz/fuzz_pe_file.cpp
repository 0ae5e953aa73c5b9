// Arbitrary bytes as a program file, read as the disc checker reads the
// disc's SETUP.EXE and zr4tool a built one. The input block is exactly as
// large as the file, so AddressSanitizer sees any read past its end; the
// properties are the reader's promises: every part it names lies inside
// the file, and a file cut before a resource's end never gives that
// resource. The bytes are also read as a signature's certificate table.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

#include "check/pe_file.h"

#define PE_CHECK(condition)                                                                  \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                         \
        }                                                                                    \
    } while (0)

namespace {

// The resources the checker and zr4tool look for.
const PeResourceKey* const* lookedFor() {
    static const PeResourceKey update = peResourceNamed("UPDATE"), archive = peResourceNumbered(102),
                               titleType = peResourceNamed("EDITIONTITLE"), title = peResourceNumbered(1),
                               data = peResourceNamed("DATA"), definition = peResourceNamed("__GDF_XML"),
                               manifestType = peResourceNumbered(24), manifest = peResourceNumbered(1);
    static const PeResourceKey* const keys[] = {&update,     &archive,      &titleType, &title, &data,
                                                &definition, &manifestType, &manifest,  NULL};
    return keys;
}

void checkLayout(const uint8_t* data, size_t size) {
    PeLayout layout;
    std::string reason;
    PeFileRead read = readPeLayout(data, size, &layout, &reason);
    if (read == PeFileRead::damaged) PE_CHECK(!reason.empty());
    if (read != PeFileRead::read) return;
    PE_CHECK(layout.headersEnd <= layout.sectionsEnd && layout.sectionsEnd <= layout.imageEnd &&
             layout.imageEnd <= size);
    PE_CHECK(layout.timestampAt + 4 <= layout.headersEnd && layout.checksumAt + 4 <= layout.headersEnd);
    PE_CHECK(layout.certificateEntryAt + 8 <= layout.headersEnd);
    for (const PeSection& section : layout.sections) {
        PE_CHECK(section.name.size() <= 8);
        if (section.rawSize != 0) PE_CHECK(uint64_t(section.rawOffset) + section.rawSize <= size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkLayout(data, size);
    // The same bytes as a certificate table.
    PeResourceSpan certificates;
    if (findSigningCertificates(data, size, &certificates))
        PE_CHECK(certificates.offset >= 8 && certificates.offset < size &&
                 certificates.size <= size - certificates.offset && data[certificates.offset] == 0xA0);
    const PeResourceKey* const* keys = lookedFor();
    for (size_t k = 0; keys[k] != NULL; k += 2) {
        PeResourceSpan span;
        std::string reason;
        PeResourceLookup result = findPeResource(data, size, *keys[k], *keys[k + 1], &span, &reason);
        if (result == PeResourceLookup::damaged) PE_CHECK(!reason.empty());
        if (result != PeResourceLookup::found) continue;
        PE_CHECK(span.offset <= size && span.size <= size - span.offset);
        if (span.size == 0) continue;
        // Cut where an interrupted copy might stop inside the resource:
        // its start, its middle and its last byte missing.
        size_t end = span.offset + span.size;
        for (size_t cut : {span.offset, span.offset + span.size / 2, end - 1}) {
            std::vector<uint8_t> shorter(data, data + cut);
            shorter.shrink_to_fit();
            PeResourceSpan cutSpan;
            PeResourceLookup cutResult =
                findPeResource(shorter.data(), shorter.size(), *keys[k], *keys[k + 1], &cutSpan, &reason);
            PE_CHECK(cutResult == PeResourceLookup::damaged || cutResult == PeResourceLookup::notPe);
            checkLayout(shorter.data(), shorter.size());
        }
    }
    return 0;
}
