#include "check/check.h"

#include "archive/archive_reader.h"
#include "common/common.h"
#include "edition.h"
#include "resource_ids.h"

#include <string.h>

namespace {

// A setup program is about a megabyte; anything far larger is no build of it.
const DWORD kLargestSetup = 64u * 1024 * 1024;

bool readWhole(const std::string& path, std::string* bytes) {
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

uint32_t le32(const std::string& bytes, size_t at) {
    if (at + 4 > bytes.size()) return 0;
    const unsigned char* p = (const unsigned char*)bytes.data() + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The parts of a program file that a signature adds or changes: the
// certificate table (data directory 4, whose address is a file offset),
// its directory entry and the header's checksum. Offsets are 0 when the
// file is no PE32 program.
struct SignedParts {
    size_t stampAt = 0;  // the link's time, which says nothing of the contents
    size_t checksumAt = 0;
    size_t directoryAt = 0;
    size_t tableAt = 0;
    size_t tableSize = 0;
};

SignedParts signedParts(const std::string& bytes) {
    SignedParts parts;
    if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return parts;
    size_t pe = le32(bytes, 0x3C);
    const size_t optional = pe + 24;
    // PE32 (0x10B): the checksum at 64, the data directories from 96.
    if (pe > bytes.size() || bytes.size() - pe < 24 + 96 + 5 * 8 || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0 ||
        (le32(bytes, optional) & 0xFFFF) != 0x10B)
        return parts;
    parts.stampAt = pe + 8;
    parts.checksumAt = optional + 64;
    parts.directoryAt = optional + 96 + 4 * 8;
    size_t at = le32(bytes, parts.directoryAt), size = le32(bytes, parts.directoryAt + 4);
    if (size > 0 && at <= bytes.size() && size <= bytes.size() - at) {
        parts.tableAt = at;
        parts.tableSize = size;
    }
    return parts;
}

std::string signature(const std::string& bytes) {
    SignedParts parts = signedParts(bytes);
    return bytes.substr(parts.tableAt, parts.tableSize);
}

// The file as it was before it was signed: without the certificate table
// (and the padding before it), its directory entry and the checksum; and
// without the link's time, so that two links of the same build compare
// equal.
std::string unsignedPart(std::string bytes) {
    SignedParts parts = signedParts(bytes);
    if (parts.checksumAt == 0) return bytes;
    // Cleared before the table goes: a table that a damaged file places
    // inside its own headers would otherwise take these fields with it.
    memset(&bytes[parts.stampAt], 0, 4);
    memset(&bytes[parts.checksumAt], 0, 4);
    memset(&bytes[parts.directoryAt], 0, 8);
    // The signing tool pads the file to eight bytes before the table.
    if (parts.tableSize > 0) bytes.erase(parts.tableAt);
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return bytes;
}

// A resource of the program file, or `absent` when it has none.
std::string resourceOf(const std::string& path, LPCSTR name, LPCSTR type, const std::string& absent) {
    HMODULE module = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) return absent;
    uint32_t size = 0;
    const uint8_t* data = loadResourceBytes(module, name, type, &size);
    std::string bytes = data != NULL ? std::string((const char*)data, size) : absent;
    FreeLibrary(module);
    return bytes;
}

const char kNoTitle[] = "\x01no title";
const char kNoArchive[] = "\x01no archive";

std::string titleText(const std::string& title) {
    return title == kNoTitle ? std::string("(a build that does not name its title)") : "\"" + title + "\"";
}

}  // namespace

// The disc's own SETUP.EXE is what a player starts, so it must be the
// edition's build byte for byte; an engineer who rebuilt the edition and
// forgot to copy it onto the disc hears which part of the old one differs.
void checkDiscSetup(CheckRun& run) {
    section("SETUP.EXE on the disc");
    std::string discSetup = run.discRoot + "SETUP.EXE";
    if (GetFileAttributesA(discSetup.c_str()) == INVALID_FILE_ATTRIBUTES) {
        fault(run, "there is no SETUP.EXE in the disc's root: the player has no setup to start (copy the edition's " +
                       run.setupExe + " onto the disc)");
        return;
    }
    std::string disc, edition;
    if (!readWhole(run.setupExe, &edition)) {
        say("  not compared: " + run.setupExe + " cannot be read");
        return;
    }
    if (!readWhole(discSetup, &disc)) {
        fault(run, "SETUP.EXE on the disc cannot be read, or is far larger than any setup");
        return;
    }
    std::string discTitle = resourceOf(discSetup, MAKEINTRESOURCEA(1), "EDITIONTITLE", kNoTitle);
    // Checked for another title than the build's, the disc carries an
    // edition the build did not make: only its title and its update
    // archive can be held against what is asked.
    if (run.title != kExpectedGameTitle) {
        std::string discArchive =
            resourceOf(discSetup, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE), RT_UPDATE_ARCHIVE, kNoArchive);
        std::string editionArchive =
            resourceOf(run.setupExe, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE), RT_UPDATE_ARCHIVE, kNoArchive);
        if (discTitle != run.title)
            fault(run, "SETUP.EXE on the disc looks for the title " + titleText(discTitle) + ", the check is for \"" +
                           run.title + "\"");
        if (discArchive != editionArchive)
            fault(run, "SETUP.EXE on the disc carries another update archive (resource UPDATE 102) than " +
                           run.setupExe);
        if (discTitle == run.title && discArchive == editionArchive)
            say("  an edition for the title checked, with the update archive of " + run.setupExe +
                " (not compared byte for byte: that build is for another title)");
        return;
    }
    if (disc == edition) {
        say("  the edition's build, byte for byte");
        return;
    }
    std::vector<std::string> differences;
    std::string editionTitle = resourceOf(run.setupExe, MAKEINTRESOURCEA(1), "EDITIONTITLE", kNoTitle);
    if (discTitle != editionTitle)
        differences.push_back("the title: it looks for " + titleText(discTitle) + ", the edition for " +
                              titleText(editionTitle));
    std::string discArchive =
        resourceOf(discSetup, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE), RT_UPDATE_ARCHIVE, kNoArchive);
    std::string editionArchive =
        resourceOf(run.setupExe, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE), RT_UPDATE_ARCHIVE, kNoArchive);
    if (discArchive != editionArchive)
        differences.push_back(
            discArchive == kNoArchive
                ? std::string("the update archive (resource UPDATE 102): it carries none")
                : "the update archive (resource UPDATE 102): " + std::to_string(discArchive.size()) +
                      " bytes against the edition's " + std::to_string(editionArchive.size()) +
                      " (other corrected files; zr4tool list shows both)");
    std::string discSignature = signature(disc), editionSignature = signature(edition);
    if (discSignature != editionSignature)
        differences.push_back(discSignature.empty()      ? "the signature: it is not signed, the edition is"
                              : editionSignature.empty() ? "the signature: it is signed, the edition is not"
                                                         : "the signature: it is signed otherwise");
    // What neither explains: another build of the setup's own code, or only
    // another link of the same one.
    bool sameProgram = unsignedPart(disc) == unsignedPart(edition);
    if (differences.empty() && sameProgram)
        differences.push_back("the time of its link only (another link of the same program)");
    else if (discTitle == editionTitle && discArchive == editionArchive && !sameProgram)
        differences.push_back("the program itself (another build of the setup)");
    std::string text = "SETUP.EXE on the disc is not the edition's " + run.setupExe + "; it differs in";
    for (size_t i = 0; i < differences.size(); ++i) text += (i == 0 ? " " : "; ") + differences[i];
    fault(run, text + ": copy the edition's build onto the disc");
}
