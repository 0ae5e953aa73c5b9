#include "check/check.h"

const char* nameLeavesFolder(const char* name) {
    if (name[0] == '\\' || name[0] == '/') return "starts at a root";
    if (name[0] != '\0' && !IsDBCSLeadByte((BYTE)name[0]) && name[1] == ':') return "names a drive";
    // Parts between separators; a trail byte of a double-byte character can
    // equal the backslash, so the text is stepped through character by
    // character.
    const char* part = name;
    for (const char* p = name;; p = CharNextA(p)) {
        if (*p == '\0' || *p == '\\' || *p == '/') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return "climbs out of its folder with \"..\"";
            if (*p == '\0') break;
            part = p + 1;
        }
    }
    return NULL;
}

const char* characterNoNameHolds(const char* name) {
    for (const char* p = name; *p != '\0'; p = CharNextA(p)) {
        if (IsDBCSLeadByte((BYTE)*p)) continue;
        unsigned char c = (unsigned char)*p;
        // A colon second is a drive, which nameLeavesFolder tells of.
        if (c == ':' && p == name + 1) continue;
        switch (c) {
        case '<': return "<";
        case '>': return ">";
        case ':': return ":";
        case '"': return "\"";
        case '|': return "|";
        case '?': return "?";
        case '*': return "*";
        default:
            if (c < 0x20) return "a control character";
        }
    }
    return NULL;
}
