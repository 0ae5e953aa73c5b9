// Helpers shared by the harnesses of the disc-input parsers: texts in
// allocations of their exact size, buffers with guard bytes, property
// checks that stop the run, and reference walks over code page 932 text.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "standin/standin_controls.h"

#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                         \
        }                                                                                    \
    } while (0)

// A NUL-terminated copy in a heap block of exactly its size, so that the
// sanitizer sees a read past the terminator.
class HeapText {
  public:
    explicit HeapText(const std::string& text) : block_((char*)malloc(text.size() + 1)) {
        memcpy(block_, text.c_str(), text.size() + 1);
    }
    ~HeapText() { free(block_); }
    HeapText(const HeapText&) = delete;
    HeapText& operator=(const HeapText&) = delete;
    char* get() const { return block_; }

  private:
    char* block_;
};

// A buffer of size bytes between two runs of guard bytes; the bytes of the
// buffer start out as a filler so that a write past the expected result
// shows too.
class GuardedBuffer {
  public:
    enum : size_t { kGuard = 16 };
    static constexpr unsigned char kGuardByte = 0xA5;
    static constexpr unsigned char kFiller = 0x5A;

    explicit GuardedBuffer(size_t size) : size_(size), bytes_(size + 2 * kGuard, kGuardByte) {
        memset(get(), kFiller, size);
    }
    char* get() { return (char*)bytes_.data() + kGuard; }
    size_t size() const { return size_; }
    bool guardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kGuardByte || bytes_[kGuard + size_ + i] != kGuardByte) return false;
        return true;
    }
    // The buffer's bytes as they stand.
    std::string contents() { return std::string(get(), size_); }

  private:
    size_t size_;
    std::vector<unsigned char> bytes_;
};

// The fuzz input cut into texts at NUL bytes (at most count of them).
inline std::vector<std::string> splitAtNul(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> parts;
    size_t begin = 0;
    while (parts.size() < count) {
        size_t end = begin;
        while (end < size && data[end] != 0) ++end;
        parts.push_back(std::string((const char*)data + begin, (const char*)data + (end < size ? end : size)));
        if (end >= size) break;
        begin = end + 1;
    }
    while (parts.size() < count) parts.push_back(std::string());
    return parts;
}

// Offsets where the characters of text begin, by the code page 932 rules:
// a lead byte and the byte after it are one character, a lead byte before
// the end is one on its own.
inline std::vector<size_t> characterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i += (standinIsLeadByte((unsigned char)text[i]) && i + 1 < text.size()) ? 2 : 1;
    }
    return starts;
}

// True when the character at offset (a start) is the single byte c.
inline bool isSingleByteCharacter(const std::string& text, size_t offset, char c) {
    return text[offset] == c && !standinIsLeadByte((unsigned char)text[offset]);
}

// Whether joining a component onto path puts a backslash between them:
// always, unless path ends in a backslash that is a character of its own.
inline bool joinNeedsBackslash(const std::string& path) {
    if (path.empty()) return true;
    std::vector<size_t> starts = characterStarts(path);
    size_t last = starts.back();
    return !(last == path.size() - 1 && isSingleByteCharacter(path, last, '\\'));
}

inline std::string referenceJoin(const std::string& path, const std::string& component) {
    return path + (joinNeedsBackslash(path) ? "\\" : "") + component;
}

// The list rules of SETUP.INI values read once more: blanks before an item
// skipped, a second byte ':' makes the first a disc prefix, the item runs
// to the next separator, a separator where an item should begin ends the
// list, and an item of 260 bytes or more makes the list an error. At most
// maxItems items are read.
inline bool isReferenceSeparator(char c) {
    return c == '\0' || c == '\n' || c == '\r' || c == ',';
}

struct ReferenceItem {
    std::string text;
    int32_t disc;
};

inline std::vector<ReferenceItem> referenceListItems(const std::string& value, int32_t disc, size_t maxItems,
                                                     bool* tooLong) {
    std::vector<ReferenceItem> items;
    *tooLong = false;
    const char* v = value.c_str();
    size_t pos = 0;
    while (items.size() < maxItems) {
        while (v[pos] == ' ') ++pos;
        if (isReferenceSeparator(v[pos])) break;
        if (v[pos + 1] == ':') {
            disc = (v[pos] >= '0' && v[pos] <= '9') ? v[pos] - '0' : 0;
            pos += 2;
        }
        size_t end = pos;
        while (!isReferenceSeparator(v[end])) ++end;
        if (end - pos >= 260) {
            *tooLong = true;
            break;
        }
        items.push_back({value.substr(pos, end - pos), disc});
        if (v[end] == '\0') break;
        pos = end + 1;
    }
    return items;
}
