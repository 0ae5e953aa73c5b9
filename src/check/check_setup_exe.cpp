#include "check/check.h"

#include "check/pe_file.h"
#include "common/common.h"
#include "edition.h"
#include "resource_ids.h"

#include <string.h>

namespace {

// A setup program is about a megabyte; anything far larger is no build of it.
const DWORD kLargestSetup = 64u * 1024 * 1024;
// Why a file readProgramFile refused cannot be compared.
const char kUnreadable[] = "it cannot be read, or is far larger than any setup";

const char kNoTitle[] = "\x01no title";
const char kNoArchive[] = "\x01no archive";

// A setup program file as the checker holds it against another: its
// bytes, where its parts lie, and what its resources and its signature
// carry. Everything is read from the bytes, within them.
struct SetupFile {
    std::string bytes;
    PeLayout layout;
    std::string title = kNoTitle;     // resource RT_EDITION_TITLE
    std::string archive = kNoArchive; // resource UPDATE 102
    std::string signature;            // the certificate table; empty when unsigned
    bool certificateBroken = false;   // data directory 4 names no table inside the file
    size_t end = 0;                   // where the sections, the symbols and the signature end
};

uint32_t le32(const std::string& bytes, size_t at) {
    const unsigned char* p = (const unsigned char*)bytes.data() + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The bytes of a resource, `absent` when the file has none; false with
// *why when the resource tree is damaged.
bool resourceIn(const std::string& bytes, const char* type, uint16_t id, const char* absent, std::string* data,
                std::string* why) {
    PeResourceSpan span;
    switch (findPeResource((const uint8_t*)bytes.data(), bytes.size(), peResourceNamed(type), peResourceNumbered(id),
                           &span, why)) {
    case PeResourceLookup::found: *data = bytes.substr(span.offset, span.size); return true;
    case PeResourceLookup::missing: *data = absent; return true;
    default: return false;
    }
}

// Why the bytes are no setup program that can be compared (no program
// file, damaged headers or resources, cut short), or empty.
std::string takeSetup(SetupFile* file) {
    std::string why;
    switch (readPeLayout((const uint8_t*)file->bytes.data(), file->bytes.size(), &file->layout, &why)) {
    case PeFileRead::notPe: return "it is no program file";
    case PeFileRead::damaged: return "it is damaged: " + why;
    case PeFileRead::read: break;
    }
    if (!resourceIn(file->bytes, RT_UPDATE_ARCHIVE, IDR_UPDATE_ARCHIVE, kNoArchive, &file->archive, &why) ||
        !resourceIn(file->bytes, RT_EDITION_TITLE, IDR_EDITION_TITLE, kNoTitle, &file->title, &why))
        return "it is damaged: " + why;
    const PeLayout& layout = file->layout;
    file->end = layout.imageEnd;
    if (layout.certificateOffset != 0 || layout.certificateSize != 0) {
        // The table follows the sections; it starts with its own length.
        uint64_t tableEnd = (uint64_t)layout.certificateOffset + layout.certificateSize;
        file->certificateBroken = layout.certificateOffset < layout.imageEnd || tableEnd > file->bytes.size() ||
                                  layout.certificateSize < 8 ||
                                  le32(file->bytes, layout.certificateOffset) > layout.certificateSize;
        if (!file->certificateBroken) {
            file->signature = file->bytes.substr(layout.certificateOffset, layout.certificateSize);
            file->end = (size_t)tableEnd;
        }
    }
    return "";
}

// The certificates a signature carries, or empty when they cannot be
// found in it.
std::string signingCertificates(const std::string& table) {
    PeResourceSpan span;
    if (!findSigningCertificates((const uint8_t*)table.data(), table.size(), &span)) return "";
    return table.substr(span.offset, span.size);
}

// The bytes of a section on disk (the reader keeps them inside the file).
std::string sectionBytes(const SetupFile& file, const PeSection& section) {
    return section.rawSize == 0 ? std::string() : file.bytes.substr(section.rawOffset, section.rawSize);
}

bool isResourceSection(const PeLayout& layout, const PeSection& section) {
    return layout.resourceAddress != 0 && section.address == layout.resourceAddress;
}

// The sections of the program's own code and data: every one but the
// resources. A section after the resources lies further in memory when
// they grow, so only the ones before them keep their address.
std::vector<PeSection> programSections(const PeLayout& layout, std::vector<bool>* keepsAddress) {
    std::vector<PeSection> sections;
    bool afterResources = false;
    for (const PeSection& section : layout.sections) {
        if (isResourceSection(layout, section)) {
            afterResources = true;
            continue;
        }
        sections.push_back(section);
        keepsAddress->push_back(!afterResources);
    }
    return sections;
}

// The title of a field: its text up to the first NUL, when all after it
// is NUL; empty when the field holds anything else.
std::string titleOfField(const std::string& bytes, size_t at) {
    size_t length = 0;
    while (length < kExpectedGameTitleField && bytes[at + length] != '\0') ++length;
    if (length == 0 || length == kExpectedGameTitleField) return "";
    for (size_t i = length; i < kExpectedGameTitleField; ++i)
        if (bytes[at + i] != '\0') return "";
    return bytes.substr(at, length);
}

// Whether the disc's program is the edition's, and the title it looks
// for. Editions for other titles differ from one another only in the
// compiled title's field, which lies at the same place in each: a build
// whose code or data differs anywhere else is another build of the setup,
// whatever its resources say.
bool sameProgram(const SetupFile& disc, const SetupFile& edition, const std::string& editionTitle,
                 std::string* discTitle) {
    // A title that fills its field cannot have been compiled into it.
    if (disc.layout.entryPoint != edition.layout.entryPoint || editionTitle.size() >= kExpectedGameTitleField)
        return false;
    std::vector<bool> discKeeps, editionKeeps;
    std::vector<PeSection> discSections = programSections(disc.layout, &discKeeps);
    std::vector<PeSection> editionSections = programSections(edition.layout, &editionKeeps);
    if (discSections.empty() || discSections.size() != editionSections.size()) return false;
    *discTitle = editionTitle;
    bool titleSeen = false;
    for (size_t s = 0; s < discSections.size(); ++s) {
        const PeSection& d = discSections[s];
        const PeSection& e = editionSections[s];
        if (d.name != e.name || d.virtualSize != e.virtualSize || d.rawSize != e.rawSize ||
            (editionKeeps[s] && d.address != e.address))
            return false;
        std::string dBytes = sectionBytes(disc, d), eBytes = sectionBytes(edition, e);
        if (dBytes == eBytes) continue;
        if (titleSeen) return false;
        size_t first = 0, last = dBytes.size() - 1;
        while (dBytes[first] == eBytes[first]) ++first;
        while (dBytes[last] == eBytes[last]) --last;
        if (last - first >= kExpectedGameTitleField) return false;
        // The edition's field, holding its title, around every byte that differs.
        std::string field = editionTitle + std::string(kExpectedGameTitleField - editionTitle.size(), '\0');
        size_t from = last + 1 >= kExpectedGameTitleField ? last + 1 - kExpectedGameTitleField : 0;
        bool found = false;
        for (size_t at = from; at <= first && at + kExpectedGameTitleField <= eBytes.size() && !found; ++at) {
            if (eBytes.compare(at, kExpectedGameTitleField, field) != 0) continue;
            *discTitle = titleOfField(dBytes, at);
            found = !discTitle->empty();
        }
        if (!found) return false;
        titleSeen = true;
    }
    return true;
}

// The file as a signature covers it, without the link's time: the
// checksum and the certificate entry cleared, the signature and what
// follows it left out.
std::string signedContents(const SetupFile& file) {
    std::string bytes = file.bytes.substr(0, file.layout.imageEnd);
    memset(&bytes[file.layout.timestampAt], 0, 4);
    memset(&bytes[file.layout.checksumAt], 0, 4);
    if (file.layout.certificateEntryAt != 0) memset(&bytes[file.layout.certificateEntryAt], 0, 8);
    return bytes;
}

std::string titleText(const std::string& title) {
    return title == kNoTitle ? std::string("(a build that does not name its title)") : quotedText(title);
}

std::string byteCount(size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// The parts in which the disc's setup differs from the edition's, each
// with its true explanation.
std::vector<std::string> differences(const SetupFile& disc, const SetupFile& edition, const std::string& editionTitle) {
    std::vector<std::string> found;
    std::string compiledTitle;
    bool program = sameProgram(disc, edition, editionTitle, &compiledTitle);
    if (!program) {
        found.push_back("the program itself (another build of the setup)");
    } else if (compiledTitle != editionTitle) {
        found.push_back("the title: it looks for " + titleText(compiledTitle) + ", the edition for " +
                        titleText(editionTitle));
    }
    if (program && disc.title != edition.title && disc.title != compiledTitle)
        found.push_back("its title resource (EDITIONTITLE 1): it says " + titleText(disc.title) +
                        ", while its program looks for " + titleText(compiledTitle));
    if (disc.archive != edition.archive)
        found.push_back(disc.archive == kNoArchive
                            ? std::string("the update archive (resource UPDATE 102): it carries none")
                            : "the update archive (resource UPDATE 102): " + std::to_string(disc.archive.size()) +
                                  " bytes against the edition's " + std::to_string(edition.archive.size()) +
                                  " (other corrected files; zr4tool list shows both)");
    if (disc.title == edition.title && disc.archive == edition.archive) {
        for (const PeSection& d : disc.layout.sections) {
            if (!isResourceSection(disc.layout, d)) continue;
            for (const PeSection& e : edition.layout.sections)
                if (isResourceSection(edition.layout, e) && sectionBytes(disc, d) != sectionBytes(edition, e))
                    found.push_back("its other resources (the dialogs, the icon or the manifest)");
        }
    }
    bool sameContents = signedContents(disc) == signedContents(edition);
    if (disc.signature != edition.signature) {
        std::string discSigner = signingCertificates(disc.signature);
        std::string editionSigner = signingCertificates(edition.signature);
        if (disc.signature.empty())
            found.push_back("the signature: it is not signed, the edition is");
        else if (edition.signature.empty())
            found.push_back("the signature: it is signed, the edition is not");
        else if (discSigner.empty() || editionSigner.empty())
            found.push_back("the signature: it is signed otherwise, in a signature whose certificates cannot be read");
        else if (discSigner != editionSigner)
            found.push_back("the signature: it is signed with another certificate");
        else if (sameContents)
            found.push_back("the signature: the same contents signed again with the same certificate");
        else
            found.push_back("the signature: the same certificate signed other contents");
    }
    if (disc.certificateBroken)
        found.push_back("its certificate entry (data directory 4): it names no signature inside the file");
    std::string discTail = disc.bytes.substr(disc.end), editionTail = edition.bytes.substr(edition.end);
    if (discTail != editionTail)
        found.push_back(discTail.size() == editionTail.size()
                            ? "the " + byteCount(discTail.size()) + " after its end"
                            : byteCount(discTail.size()) + " after its end, where the edition has " +
                                  byteCount(editionTail.size()));
    bool linkTime = le32(disc.bytes, disc.layout.timestampAt) != le32(edition.bytes, edition.layout.timestampAt);
    if (found.empty() && linkTime && sameContents)
        found.push_back("the time of its link only (another link of the same program)");
    else if (linkTime)
        found.push_back("the time of its link");
    // Only the headers are left, which another link of another build sets.
    if (found.empty()) found.push_back("the program's headers (another build of the setup)");
    return found;
}

std::string discSetupPath(const CheckRun& run) {
    return run.discRoot + "SETUP.EXE";
}

// False after the fault when the disc's root has no SETUP.EXE.
bool discHasSetup(CheckRun& run) {
    if (GetFileAttributesA(discSetupPath(run).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    fault(run, "there is no SETUP.EXE in the disc's root: the player has no setup to start (copy the edition's " +
                   run.setupExe + " onto the disc)");
    return false;
}

// The disc's own SETUP.EXE, read into *disc. False after the fault when it
// is none a player can start.
bool readDiscSetup(CheckRun& run, SetupFile* disc) {
    std::string path = discSetupPath(run);
    std::string problem = readProgramFile(path, &disc->bytes) ? takeSetup(disc) : kUnreadable;
    if (problem.empty()) return true;
    fault(run, "SETUP.EXE on the disc is no setup the player can start: " + problem + " (copy the edition's " +
                   run.setupExe + " onto the disc again)");
    return false;
}

// The edition's build, taken from the bytes the run holds of it. False
// when it cannot be compared; that is said, the disc is not at fault.
bool takeEditionSetup(CheckRun& run, SetupFile* edition) {
    std::string problem = kUnreadable;
    if (readEdition(run)) {
        edition->bytes = run.editionBytes;
        problem = takeSetup(edition);
    }
    if (problem.empty()) return true;
    say("  not compared: " + run.setupExe + ": " + problem);
    return false;
}

// Checked for another title than the edition's, the disc carries an
// edition the build did not make: its program must be the edition's with
// that title compiled in, and its update archive the edition's.
void checkOtherTitlesSetup(CheckRun& run, const SetupFile& disc, const SetupFile& edition,
                           const std::string& editionTitle) {
    std::string compiledTitle;
    if (!sameProgram(disc, edition, editionTitle, &compiledTitle))
        fault(run, "SETUP.EXE on the disc is not the program of " + run.setupExe +
                       " (another build of the setup, whatever title its resources name), so it is not known "
                       "to look for " +
                       quotedText(run.title));
    else if (compiledTitle != run.title)
        fault(run, "SETUP.EXE on the disc looks for the title " + titleText(compiledTitle) + ", the check is for " +
                       quotedText(run.title));
    if (disc.archive != edition.archive)
        fault(run, "SETUP.EXE on the disc carries another update archive (resource UPDATE 102) than " + run.setupExe);
    if (compiledTitle == run.title && disc.archive == edition.archive)
        say("  an edition for the title checked, with the program and the update archive of " + run.setupExe +
            " (not compared byte for byte: that build is for another title)");
}

// Checked for the edition's own title, the disc's setup must be its build
// byte for byte; otherwise each part that differs is named.
void checkEditionsOwnSetup(CheckRun& run, const SetupFile& disc, const SetupFile& edition,
                           const std::string& editionTitle) {
    if (disc.bytes == edition.bytes) {
        say("  the edition's build, byte for byte");
        return;
    }
    std::vector<std::string> found = differences(disc, edition, editionTitle);
    std::string text = "SETUP.EXE on the disc is not the edition's " + run.setupExe + "; it differs in";
    for (size_t i = 0; i < found.size(); ++i) text += (i == 0 ? " " : "; ") + found[i];
    fault(run, text + ": copy the edition's build onto the disc");
}

} // namespace

bool readProgramFile(const std::string& path, std::string* bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kLargestSetup;
    if (ok) {
        bytes->assign(size, '\0');
        DWORD got = 0;
        ok = size == 0 || (ReadFile(file, &(*bytes)[0], size, &got, NULL) && got == size);
    }
    CloseHandle(file);
    return ok;
}

bool readEdition(CheckRun& run) {
    if (run.editionRead == CheckRun::EditionRead::notYet)
        run.editionRead = readProgramFile(run.setupExe, &run.editionBytes) ? CheckRun::EditionRead::read
                                                                           : CheckRun::EditionRead::unreadable;
    return run.editionRead == CheckRun::EditionRead::read;
}

// The disc's own SETUP.EXE is what a player starts, so it must be the
// edition's build byte for byte; an engineer who rebuilt the edition and
// forgot to copy it onto the disc hears which part of the old one differs.
void checkDiscSetup(CheckRun& run) {
    section("SETUP.EXE on the disc");
    if (!discHasSetup(run)) return;
    SetupFile disc, edition;
    if (!takeEditionSetup(run, &edition) || !readDiscSetup(run, &disc)) return;
    std::string editionTitle = edition.title == kNoTitle ? std::string(kExpectedGameTitle) : edition.title;
    if (run.title != editionTitle)
        checkOtherTitlesSetup(run, disc, edition, editionTitle);
    else
        checkEditionsOwnSetup(run, disc, edition, editionTitle);
}
