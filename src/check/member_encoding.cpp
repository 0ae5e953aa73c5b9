#include "check/check.h"

#include "archive/archive_format.h"

#include <string.h>

namespace {

// The text in code page `to` of `text` in code page `from`, or empty when
// it is not valid there or cannot be written in the other.
std::string recoded(const std::string& text, UINT from, UINT to) {
    int count = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), (int)text.size(), NULL, 0);
    if (count <= 0) return "";
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(from, 0, text.data(), (int)text.size(), &wide[0], count);
    BOOL lost = FALSE;
    BOOL* lostFlag = to == CP_UTF8 ? NULL : &lost;
    int bytes = WideCharToMultiByte(to, 0, wide.data(), count, NULL, 0, NULL, lostFlag);
    if (bytes <= 0 || lost) return "";
    std::string result(bytes, '\0');
    WideCharToMultiByte(to, 0, wide.data(), count, &result[0], bytes, NULL, lostFlag);
    return lost ? std::string() : result;
}

} // namespace

// A member the update step does not find by the name UPDATE.INI gives may
// still be in the archive with its name in other bytes: UTF-8 where the
// setup compares code page 932 (an archive packed by a tool that kept the
// names of a unix folder as they were), or the other way round (an
// UPDATE.INI saved as UTF-8). Why, or empty.
std::string memberNameMismatch(const CheckRun& run, const char* wanted) {
    const uint8_t* directory = run.updateArchive.directory;
    if (directory == NULL) return "";
    ArchiveHeader header = loadArchiveHeader(directory);
    std::string name = wanted;
    std::string asUtf8 = recoded(name, CP_ACP, CP_UTF8), as932 = recoded(name, CP_UTF8, CP_ACP);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        const char* field = (const char*)directory + kArchiveHeaderSize + kArchiveEntrySize * i;
        if (memchr(field, '\0', kArchiveNameFieldSize) == NULL) continue;
        std::string member = field;
        if (member == name) continue;
        if (!asUtf8.empty() && asUtf8 != name && lstrcmpiA(member.c_str(), asUtf8.c_str()) == 0)
            return "which the archive holds with its name in UTF-8 bytes, not in code page 932, in which the setup "
                   "looks for it: pack the update folder with this build's zr4tool";
        if (!as932.empty() && as932 != name && lstrcmpiA(member.c_str(), as932.c_str()) == 0)
            return "written in UTF-8 bytes, which the archive holds in code page 932: save UPDATE.INI in code page "
                   "932 (Shift_JIS)";
    }
    return "";
}
