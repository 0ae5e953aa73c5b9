// The path joiners and name walkers on arbitrary names: every joined path
// stays inside its buffer (guard bytes around each), equals the reference
// join when it fits and leaves the buffer unchanged when it does not; the
// walkers step over double-byte characters whose second byte is 0x5C.
#include "check/check.h"
#include "common/common.h"
#include "common/folder_names.h"
#include "config/config.h"
#include "install/embedded_update.h"
#include "install/install.h"

#include "fuzz_support.h"

namespace {

enum Operation {
    kJoinPath,
    kCopyPath,
    kCopyAndAppendText,
    kComposeInstallDir,
    kComposeCopyPaths,
    kMakeDirectoryTree,
    kNameLeavesFolder,
    kMemberNameOffset,
    kOperationCount
};

std::string cut(const std::string& text, size_t length) {
    return text.size() > length ? text.substr(0, length) : text;
}

// A buffer of size bytes holding text (which must fit), guarded.
GuardedBuffer holding(size_t size, const std::string& text) {
    GuardedBuffer buffer(size);
    memcpy(buffer.get(), text.c_str(), text.size() + 1);
    return buffer;
}

// After a refused call the buffer is as it was; after an accepted one it
// holds expected with its NUL (and a second one for a path list), and the
// bytes behind are as they were.
void checkResult(GuardedBuffer& buffer, const std::string& before, bool done, const std::string& expected,
                 bool doubleNul) {
    FUZZ_CHECK(buffer.guardsIntact());
    std::string after = buffer.contents();
    if (!done) {
        FUZZ_CHECK(after == before);
        return;
    }
    size_t used = expected.size() + (doubleNul ? 2 : 1);
    FUZZ_CHECK(used <= buffer.size());
    FUZZ_CHECK(after.compare(0, expected.size(), expected) == 0);
    FUZZ_CHECK(after[expected.size()] == '\0' && (!doubleNul || after[expected.size() + 1] == '\0'));
    FUZZ_CHECK(after.compare(used, std::string::npos, before, used, std::string::npos) == 0);
}

void checkJoin(const std::string& path, const std::string& component, size_t size) {
    GuardedBuffer buffer = holding(size, path);
    std::string before = buffer.contents();
    HeapText text(component);
    bool done = joinPathInBuffer(buffer.get(), size, text.get());
    std::string expected = referenceJoin(path, component);
    FUZZ_CHECK(done == (expected.size() + 2 <= size));
    checkResult(buffer, before, done, expected, true);
}

void checkCopyPath(const std::string& path, size_t size) {
    GuardedBuffer buffer(size);
    std::string before = buffer.contents();
    HeapText text(path);
    bool done = copyPathInBuffer(buffer.get(), size, text.get());
    FUZZ_CHECK(done == (path.size() + 2 <= size));
    checkResult(buffer, before, done, path, true);
}

void checkCopyAndAppend(const std::string& first, const std::string& second, size_t size) {
    GuardedBuffer buffer(size);
    std::string before = buffer.contents();
    HeapText firstText(first), secondText(second);
    bool copied = copyTextInBuffer(buffer.get(), size, firstText.get());
    FUZZ_CHECK(copied == (first.size() < size));
    checkResult(buffer, before, copied, first, false);
    if (!copied) return;
    before = buffer.contents();
    bool appended = appendTextInBuffer(buffer.get(), size, secondText.get());
    FUZZ_CHECK(appended == (first.size() + second.size() < size));
    checkResult(buffer, before, appended, first + second, false);
}

// A path buffer of the program's size inside guard bytes.
struct GuardedPath {
    GuardedBuffer buffer{kPathSize};
    char (&get())[kPathSize] { return *reinterpret_cast<char(*)[kPathSize]>(buffer.get()); }
};

void checkComposeInstallDir(const std::vector<std::string>& names) {
    resetSetupState();
    copyText(g_state.installRoot, cut(names[0], kPathSize - 1).c_str());
    copyText(g_state.config.CompanyName, cut(names[1], kPathSize - 1).c_str());
    copyText(g_state.config.GameDir, cut(names[2], kPathSize - 1).c_str());
    GuardedPath dir;
    std::string before = dir.buffer.contents();
    bool done = composeInstallDir(dir.get(), g_state.installRoot, g_state.config);
    std::string expected =
        referenceJoin(referenceJoin(g_state.installRoot, g_state.config.CompanyName), g_state.config.GameDir);
    // Each join keeps room for a path list's second NUL; names no folder
    // may have make no path at all.
    bool fits = checkFolderName(g_state.config.CompanyName).problem == kFolderNameFits &&
                checkFolderName(g_state.config.GameDir).problem == kFolderNameFits &&
                referenceJoin(g_state.installRoot, g_state.config.CompanyName).size() + 2 <= (size_t)kPathSize &&
                expected.size() + 2 <= (size_t)kPathSize;
    FUZZ_CHECK(done == fits);
    FUZZ_CHECK(dir.buffer.guardsIntact());
    if (done) FUZZ_CHECK(expected == dir.get());
}

void checkComposeCopyPaths(const std::vector<std::string>& names, uint8_t attributesChoice) {
    resetSetupState();
    copyText(g_state.sourceRoot, cut(names[0], kPathSize - 1).c_str());
    HeapText item(names[1]);
    HeapText installDir(cut(names[2], kPathSize - 1));
    const uint32_t choices[] = {INVALID_FILE_ATTRIBUTES, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL};
    uint32_t attributes = choices[attributesChoice % 3];
    standinSetFileAttributes(attributes);
    GuardedPath source, destination;
    bool isFolder = false;
    bool done = composeCopyPathsFrom(g_state.sourceRoot, item.get(), installDir.get(), source.get(), destination.get(),
                                     &isFolder);
    FUZZ_CHECK(source.buffer.guardsIntact() && destination.buffer.guardsIntact());
    std::string expectedSource = referenceJoin(g_state.sourceRoot, names[1]);
    bool sourceFits = strlen(g_state.sourceRoot) + 2 <= (size_t)kPathSize &&
                      expectedSource.size() + 2 <= (size_t)kPathSize &&
                      strlen(installDir.get()) + 2 <= (size_t)kPathSize;
    if (!sourceFits) {
        FUZZ_CHECK(!done);
        return;
    }
    bool expectFolder = attributes != FILE_ATTRIBUTE_NORMAL;
    FUZZ_CHECK(isFolder == expectFolder);
    std::string expectedDestination = expectFolder ? installDir.get() : referenceJoin(installDir.get(), names[1]);
    FUZZ_CHECK(done == (expectedDestination.size() + 2 <= (size_t)kPathSize));
    if (!done) return;
    // Both are path lists of one entry.
    FUZZ_CHECK(expectedSource == source.get() && source.get()[expectedSource.size() + 1] == '\0');
    FUZZ_CHECK(expectedDestination == destination.get() && destination.get()[expectedDestination.size() + 1] == '\0');
}

// Every folder made is the path up to a backslash that is a character of
// its own, or the whole path; the drive root is never made; they come in
// order and end with the whole path.
void checkMakeDirectoryTree(const std::string& path, uint8_t attributesChoice) {
    const uint32_t choices[] = {INVALID_FILE_ATTRIBUTES, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL};
    uint32_t attributes = choices[attributesChoice % 3];
    standinSetFileAttributes(attributes);
    HeapText text(path);
    int result = makeDirectoryTree(text.get());
    if (path.empty() || path.size() >= (size_t)MAX_PATH) {
        FUZZ_CHECK(result == ERROR_BAD_PATHNAME && g_standinCreatedFolderCount == 0);
        return;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        FUZZ_CHECK(result == (attributes == FILE_ATTRIBUTE_DIRECTORY ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS));
        FUZZ_CHECK(g_standinCreatedFolderCount == 0);
        return;
    }
    FUZZ_CHECK(result == 0);
    std::vector<size_t> ends; // lengths of the prefixes the walk may make
    bool driveRoot = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    for (size_t start : characterStarts(path))
        if (isSingleByteCharacter(path, start, '\\') && !(driveRoot && start < 3)) ends.push_back(start + 1);
    ends.push_back(path.size());
    FUZZ_CHECK(g_standinCreatedFolderCount >= 1 && g_standinCreatedFolderCount <= MAX_PATH);
    size_t next = 0;
    for (int i = 0; i < g_standinCreatedFolderCount; ++i) {
        const std::string& made = g_standinCreatedFolders[i];
        FUZZ_CHECK(made.size() < (size_t)MAX_PATH && path.compare(0, made.size(), made) == 0);
        while (next < ends.size() && ends[next] < made.size()) ++next;
        FUZZ_CHECK(next < ends.size() && ends[next] == made.size());
    }
    FUZZ_CHECK(g_standinCreatedFolders[g_standinCreatedFolderCount - 1] == path);
}

// A name leaves its folder when it starts at a root or a drive, or when a
// part between separators (characters of their own) is "..".
void checkNameLeavesFolder(const std::string& name) {
    bool leaves = !name.empty() && (name[0] == '\\' || name[0] == '/');
    if (name.size() >= 2 && !standinIsLeadByte((unsigned char)name[0]) && name[1] == ':') leaves = true;
    size_t partBegin = 0;
    std::vector<size_t> starts = characterStarts(name);
    starts.push_back(name.size());
    for (size_t start : starts) {
        bool ends =
            start == name.size() || isSingleByteCharacter(name, start, '\\') || isSingleByteCharacter(name, start, '/');
        if (!ends) continue;
        if (name.compare(partBegin, start - partBegin, "..") == 0) leaves = true;
        partBegin = start + 1;
    }
    HeapText text(name);
    FUZZ_CHECK((nameLeavesFolder(text.get()) != NULL) == leaves);
}

void checkMemberNameOffset(const std::string& path) {
    HeapText text(path);
    int32_t offset = memberNameOffset(text.get());
    FUZZ_CHECK(offset >= 0 && (size_t)offset <= path.size());
    FUZZ_CHECK(offset == 0 || path[offset - 1] == '\\');
    // No backslash of its own behind the offset, and the one before it is.
    std::vector<size_t> starts = characterStarts(path);
    bool sawOffsetBackslash = offset == 0;
    for (size_t start : starts) {
        if (standinIsLeadByte((unsigned char)path[start]) && start + 1 == path.size()) break;
        if (!isSingleByteCharacter(path, start, '\\')) continue;
        FUZZ_CHECK(start + 1 <= (size_t)offset);
        if (start + 1 == (size_t)offset) sawOffsetBackslash = true;
    }
    FUZZ_CHECK(sawOffsetBackslash);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Operation operation = (Operation)(data[0] % kOperationCount);
    size_t bufferSize = 1 + data[1] + (data[2] & 1) * 256; // 1 to 512 bytes
    std::vector<std::string> names = splitAtNul(data + 3, size - 3, 3);
    switch (operation) {
    case kJoinPath: checkJoin(cut(names[0], bufferSize - 1), names[1], bufferSize); break;
    case kCopyPath: checkCopyPath(names[0], bufferSize); break;
    case kCopyAndAppendText: checkCopyAndAppend(names[0], names[1], bufferSize); break;
    case kComposeInstallDir: checkComposeInstallDir(names); break;
    case kComposeCopyPaths: checkComposeCopyPaths(names, data[2] >> 1); break;
    case kMakeDirectoryTree: checkMakeDirectoryTree(names[0], data[2] >> 1); break;
    case kNameLeavesFolder: checkNameLeavesFolder(names[0]); break;
    case kMemberNameOffset: checkMemberNameOffset(names[0]); break;
    case kOperationCount: break;
    }
    return 0;
}
