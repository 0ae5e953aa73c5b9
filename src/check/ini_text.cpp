/*
 * Examines the raw bytes of an INI text for trouble in a double-byte ANSI code page. One function
 * names a recognisable Unicode encoding, another finds lead bytes that have a comma or the line's
 * end where their trail byte belongs, and a third lists the key lines with their sections. The
 * last two split lines alike, at CR LF, CR or LF, and share keyOfLine, so their line numbers and
 * keys agree. Nothing is kept between calls.
 */
#include "check/check.h"

namespace {

// Whether the bytes are well-formed UTF-8 with at least one character
// beyond ASCII: text in code page 932 almost never is.
bool looksLikeUtf8(const std::string& bytes) {
    bool beyondAscii = false;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = (unsigned char)bytes[i];
        size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // Length 0 marks a byte that cannot start a character, such as a stray 0x80. 0xC0 and 0xC1
        // could only spell ASCII in two bytes, which UTF-8 forbids. The size test keeps the loop
        // below from reading past the end.
        if (length == 0 || (length == 2 && c < 0xC2) || i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if (((unsigned char)bytes[i + k] & 0xC0) != 0x80) return false;
        beyondAscii = beyondAscii || length > 1;
        i += length;
    }
    return beyondAscii;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    // An all-blank text ends here; npos passed on to substr would throw.
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The key of a "key=value" line, empty for any other line.
std::string keyOfLine(const std::string& line) {
    size_t equals = line.find('=');
    std::string key = trimmed(line.substr(0, equals == std::string::npos ? 0 : equals));
    // "=5" has no key, and ";a=b" or "[a=b" count as a comment and a section line despite their
    // equals sign.
    return key.empty() || key[0] == ';' || key[0] == '[' ? "" : key;
}

} // namespace

const char* textEncodingProblem(const std::string& bytes) {
    // The marks come before looksLikeUtf8, because the UTF-8 mark is itself a well-formed
    // three-byte character and would be reported as plain UTF-8. Input shorter than a mark simply
    // compares unequal.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return "UTF-8 with a byte-order mark";
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return "UTF-16LE";
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) return "UTF-16BE";
    if (looksLikeUtf8(bytes)) return "UTF-8";
    return NULL;
}

std::vector<LoneLeadByte> loneLeadBytes(const std::string& bytes) {
    std::vector<LoneLeadByte> found;
    size_t start = 0;
    for (int line = 1; start < bytes.size(); ++line) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string text = bytes.substr(start, end - start);
        size_t next = end;
        if (next < bytes.size()) next += bytes.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        std::string key = keyOfLine(text);
        std::string opening = trimmed(text).substr(0, 1);
        if (key.empty() && (opening == ";" || opening == "[") && end < bytes.size() && bytes[end] == '\n') {
            // The profile reader skips a comment or takes a section's name
            // up to its bracket, but a lead byte last on the line takes the
            // bare line feed all the same, and the next line with it.
            size_t i = 0;
            while (i + 1 < text.size()) i += IsDBCSLeadByte((unsigned char)text[i]) ? 2 : 1;
            // The walk stops on the last byte when that byte starts a character, and past it when
            // it is a trail byte. In code page 932, ";" with 0x83 0x5C ends at 3 of 3, ";" with
            // 0x83 alone at 1 of 2.
            if (i + 1 == text.size() && IsDBCSLeadByte((unsigned char)text[i])) {
                size_t after = bytes.find_first_of("\r\n", next);
                LoneLeadByte lone = {
                    line, "", (unsigned char)text[i], LoneLeadByte::kLineBreak,
                    keyOfLine(bytes.substr(next, after == std::string::npos ? std::string::npos : after - next))};
                lone.place = opening == ";" ? LoneLeadByte::kComment : LoneLeadByte::kSection;
                found.push_back(lone);
            }
        }
        if (!key.empty()) {
            size_t i = text.find('=') + 1;
            while (i < text.size()) {
                unsigned char c = (unsigned char)text[i];
                if (!IsDBCSLeadByte(c)) {
                    ++i;
                    continue;
                }
                // A lead byte pairs with whatever follows it on the line, except a comma, which is
                // reported.
                if (i + 1 < text.size() && text[i + 1] != ',') {
                    i += 2;
                    continue;
                }
                LoneLeadByte lone = {line, key, c, LoneLeadByte::kComma, ""};
                if (i + 1 >= text.size()) {
                    if (end >= bytes.size()) {
                        lone.before = LoneLeadByte::kEndOfFile;
                    } else if (bytes.compare(end, 2, "\r\n") == 0) {
                        lone.before = LoneLeadByte::kLineBreakPair;
                    } else {
                        lone.before = LoneLeadByte::kLineBreak;
                        size_t after = bytes.find_first_of("\r\n", next);
                        lone.nextKey = keyOfLine(
                            bytes.substr(next, after == std::string::npos ? std::string::npos : after - next));
                    }
                }
                found.push_back(lone);
                // The comma is stepped over as the second half of the pair; at the line's end this
                // passes the size and ends the loop.
                i += 2;
            }
        }
        start = next;
    }
    return found;
}

// Keys above the first section line get an empty section, and repeated keys stay separate entries
// in file order.
std::vector<IniLine> iniKeyLines(const std::string& bytes) {
    std::vector<IniLine> lines;
    std::string section;
    size_t start = 0;
    for (int line = 1; start < bytes.size(); ++line) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string text = trimmed(bytes.substr(start, end - start));
        start = end;
        if (start < bytes.size()) start += bytes.compare(start, 2, "\r\n") == 0 ? 2 : 1;
        if (!text.empty() && text[0] == '[') {
            size_t close = text.find(']');
            // "[A]" has its bracket at index 2, so one character is taken; without a bracket the
            // rest of the line is the name.
            section = trimmed(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        std::string key = keyOfLine(text);
        if (key.empty()) continue;
        lines.push_back({line, section, key, trimmed(text.substr(text.find('=') + 1))});
    }
    return lines;
}
