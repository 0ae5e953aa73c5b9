/*
 * Finds text in an INI file that the setup would read differently from how it was written. One
 * entry point, checkIniBytes, scans the raw bytes of a file for its encoding and for halved
 * characters; the other, checkCutValues, reads the values of SETUP.INI through the profile
 * functions and looks for ones too long for their buffers. Both report through the CheckRun, where
 * the byte scan can also leave the keys that a broken line end hides.
 */
#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "config/setup_keys.h"
#include "wizard/wizard.h"

#include <stdio.h>

namespace {

std::string hexByte(unsigned char byte) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Reads the value twice, once into 64 KiB and once through readIniString with the setup's own
// buffer size, and compares the lengths. If 300 bytes come back whole but 259 from the smaller
// buffer, the warning gives both numbers and the kept text. A missing key reads as empty both
// times and passes silently.
void checkCut(CheckRun& run, const char* key, size_t size, const char* file) {
    std::vector<char> whole(1 << 16);
    DWORD length = GetPrivateProfileStringA(kSetupSection, key, "", whole.data(), (DWORD)whole.size(), file);
    std::vector<char> kept(size);
    readIniString(kSetupSection, key, kept.data(), size, file);
    size_t keptLength = lstrlenA(kept.data());
    if (length <= keptLength) return;
    warning(run, std::string(key) + " is " + std::to_string(length) +
                     " bytes long and fills the setup's buffer: it "
                     "keeps only the first " +
                     std::to_string(keptLength) + " (\"" + kept.data() + "\") and drops the rest");
}

} // namespace

void checkIniBytes(CheckRun& run, const std::string& path, const char* fileName, bool recordSwallowed) {
    DWORD size = 0;
    char* image = (char*)readWholeFile(path.c_str(), &size);
    if (image == NULL) return;
    // The bytes are copied with their length, so zero bytes survive, and the image can be freed
    // before any of the returns below.
    std::string bytes(image, size);
    GlobalFree(image);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bool setupIni = lstrcmpiA(fileName, "SETUP.INI") == 0;
        fault(run, std::string(fileName) +
                       " starts with a UTF-8 byte-order mark: Windows' profile reader takes no "
                       "such mark, it stays part of the first line, so " +
                       (setupIni ? "[SETUP] is not found and the setup never finds the disc"
                                 : "the first section is not found") +
                       " (Wine's reader decodes the mark, so under Wine it seems to work): save it in code page 932");
        return;
    }
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        say(std::string("  ") + fileName +
            " is UTF-16LE with its byte-order mark: the profile readers of Windows and "
            "Wine read it and hand the setup its values in code page 932");
        // The scans below expect one-byte units and would misjudge UTF-16 text.
        return;
    }
    const char* encoding = textEncodingProblem(bytes);
    if (encoding != NULL) {
        warning(run, std::string(fileName) + " is not code page 932 text but " + encoding +
                         ": the setup reads its bytes as code page 932, so every character beyond ASCII comes out "
                         "as other characters: save it in code page 932");
        // Lead bytes mean something only in code page 932, so looking for lone ones in another
        // encoding would give false warnings.
        return;
    }
    for (const LoneLeadByte& lone : loneLeadBytes(bytes)) {
        std::string place = lone.place == LoneLeadByte::kComment   ? "the comment"
                            : lone.place == LoneLeadByte::kSection ? "the section line"
                                                                   : "the value of " + lone.key;
        std::string where = std::string(fileName) + " line " + std::to_string(lone.line) + ": " + place +
                            " has the code page 932 lead byte " + hexByte(lone.byte);
        switch (lone.before) {
        case LoneLeadByte::kComma:
            warning(run, where + " before a comma, which the profile reader takes as its second byte: the two "
                                 "items around it become one");
            break;
        case LoneLeadByte::kLineBreak:
            warning(run, where +
                             " at its end, with nothing of its character after it: Wine's profile reader takes "
                             "the line break as its second byte, so the next line" +
                             (lone.nextKey.empty() ? std::string() : " (" + lone.nextKey + ")") + " joins the value" +
                             (lone.nextKey.empty() ? "" : " and that key reads as missing"));
            // Recorded only when the caller asks and a key follows, together with the place that
            // swallowed it.
            if (recordSwallowed && !lone.nextKey.empty())
                run.swallowedKeys.push_back({lone.nextKey, place + " on line " + std::to_string(lone.line)});
            break;
        // Here the line feed after the carriage return still ends the line, so the next key
        // survives and nothing is recorded as swallowed.
        case LoneLeadByte::kLineBreakPair:
            warning(run, where + " at its end, with nothing of its character after it: the profile reader takes the "
                                 "carriage return as its second byte, so the value ends in half a character");
            break;
        case LoneLeadByte::kEndOfFile:
            warning(run, where + " at the end of the file, with nothing of its character after it: the profile "
                                 "reader drops it");
            break;
        }
    }
}

void checkCutValues(CheckRun& run) {
    for (int id = 0; id < kSetupKeyCount; ++id) {
        const SetupKey& entry = kSetupKeys[id];
        // A key without numbering is still checked once, with index 0.
        int count = entry.numbered > 0 ? entry.numbered : 1;
        for (int i = 0; i < count; ++i) {
            char key[kKeyNameSize];
            setupKeyName((SetupKeyId)id, i, key);
            checkCut(run, key, entry.size, g_state.setupIniPath);
        }
    }
}
