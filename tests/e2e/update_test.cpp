// The corrected files that an edition carries in its update archive,
// written over an installation of the default disc by the real program.
// Besides SETUP.EXE (the sample edition, whose UPDATE.INI lists nothing)
// the tests run editions built from the folders in fixtures/.
#include "install_helpers.h"

#include <string.h>

#include <algorithm>

using namespace e2e;
using namespace install_test;

namespace {

const char kWriteFailed[] = "ファイルの書き込みに失敗しました";

std::string fixture(const std::string& relative) {
    return joinWindowsPath(windowsPathOf(E2E_FIXTURES_FOLDER), relative);
}

std::string fileBytes(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(readFileBytes(path, bytes)) << path;
    return bytes;
}

void expectSameBytes(const std::string& path, const std::string& expectedPath) {
    EXPECT_TRUE(fileBytes(path) == fileBytes(expectedPath)) << path << " differs from " << expectedPath;
}

std::string tempUpdateIni() {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    return joinWindowsPath(temp, "UPDATE.INI");
}

std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

uint32_t load32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// The time and size recorded for a member in the archive that the edition
// carries, read from the executable's resource UPDATE 102.
struct MemberRecord {
    FILETIME time = {};
    uint32_t unpackedSize = 0;
};

bool readMemberRecord(const std::string& edition, const std::string& name, MemberRecord& record) {
    HMODULE module = LoadLibraryExA(edition.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) {
        ADD_FAILURE() << "cannot load " << edition;
        return false;
    }
    bool found = false;
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE), RT_UPDATE_ARCHIVE);
    HGLOBAL loaded = resource != NULL ? LoadResource(module, resource) : NULL;
    const uint8_t* archive = loaded != NULL ? (const uint8_t*)LockResource(loaded) : NULL;
    uint32_t size = resource != NULL ? SizeofResource(module, resource) : 0;
    if (archive != NULL && size >= 16) {
        uint32_t flags = load32(archive + 4), directory = load32(archive + 8), count = load32(archive + 12);
        // The build packs every edition with a plain directory.
        EXPECT_EQ(0u, flags & 1) << "compressed directory in " << edition;
        for (uint32_t i = 0; i < count && !found && (flags & 1) == 0; ++i) {
            uint32_t at = directory + 32 * i;
            if (at > size || size - at < 32) break;
            const uint8_t* entry = archive + at;
            if (memchr(entry, '\0', 15) != NULL && name == (const char*)entry) {
                record.time.dwLowDateTime = load32(entry + 16);
                record.time.dwHighDateTime = load32(entry + 20);
                record.unpackedSize = load32(entry + 24);
                found = true;
            }
        }
    }
    FreeLibrary(module);
    EXPECT_TRUE(found) << "no member " << name << " in the archive of " << edition;
    return found;
}

bool sameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The written file has the member's content and its time; the times are
// read first, as reading the file may move its last-access time.
void expectWrittenFromMember(const std::string& path, const std::string& edition, const std::string& member,
                             const std::string& fixturePath) {
    MemberRecord record;
    ASSERT_TRUE(readMemberRecord(edition, member, record));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    FILETIME created = {}, accessed = {}, written = {};
    BOOL timesRead = GetFileTime(file, &created, &accessed, &written);
    CloseHandle(file);
    ASSERT_TRUE(timesRead);
    EXPECT_TRUE(sameTime(record.time, created)) << path;
    EXPECT_TRUE(sameTime(record.time, accessed)) << path;
    EXPECT_TRUE(sameTime(record.time, written)) << path;

    EXPECT_EQ(fileBytes(fixturePath).size(), record.unpackedSize);
    expectSameBytes(path, fixturePath);
}

// Starts the edition built at the unix path edition.
bool startEdition(SetupProcess& setup, const char* edition, const std::string& arguments) {
    SetupStart start;
    start.program = windowsPathOf(edition);
    start.arguments = arguments;
    return startSetup(setup, start);
}

// The default disc with three types: GAME, FULL and LITE, each a folder
// with README.TXT and DATA\DATA.BIN; GAME also holds ソフト\OLD.TXT, so
// that the corrected ソフト\MANUAL.TXT is a new file in a folder there.
void writeThreeTypeDisc(int defaultType) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "3")
                       .set("InstallTitle1", "フル")
                       .set("InstallFiles1", "FULL")
                       .set("InstallTitle2", "最小")
                       .set("InstallFiles2", "LITE")
                       .set("DefaultSelect", std::to_string(defaultType));
    ASSERT_TRUE(writeDisc('D', ini));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
}

std::string discFile(const std::string& relative) {
    return joinWindowsPath(discFolder('D'), relative);
}

TEST(EmbeddedUpdate, SampleEditionLeavesUpdateIniInTempAndChangesNothingElse) {
    // A read-only file of that name from an earlier run is replaced.
    std::string extracted = tempUpdateIni();
    ASSERT_TRUE(writeFileBytes(extracted, "[UPDATE]\r\nUpdateFile00=README.TXT\r\n"));
    SetFileAttributesA(extracted.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));

    expectSameBytes(extracted, joinWindowsPath(windowsPathOf(SETUP_UPDATE_FOLDER), "UPDATE.INI"));
    std::string installDir = defaultInstallDir();
    ASSERT_EQ((std::vector<std::string>{"DATA\\DATA.BIN", "README.TXT", "setup.dll"}), listFiles(installDir));
    for (const char* file : {"README.TXT", "DATA\\DATA.BIN"})
        expectSameBytes(joinWindowsPath(installDir, file), discFile(std::string("GAME\\") + file));
}

// Installs type 0 of the three-type disc with the edition at editionPath,
// built from fixtures/update-test, and checks what its update wrote.
void expectTypeZeroUpdate(const char* editionPath) {
    writeThreeTypeDisc(0);
    SetupProcess setup;
    ASSERT_TRUE(startEdition(setup, editionPath, "/a"));
    EXPECT_EQ(1, waitForExit(setup));

    std::string edition = windowsPathOf(editionPath);
    std::string installDir = defaultInstallDir();
    // GHOST.TXT comes after the gap at UpdateFile04 and is never written.
    EXPECT_EQ(sorted({"DATA\\DATA.BIN", "README.TXT", "setup.dll", "ソフト\\MANUAL.TXT", "ソフト\\OLD.TXT"}),
              listFiles(installDir));
    expectWrittenFromMember(joinWindowsPath(installDir, "README.TXT"), edition, "README.TXT",
                            fixture("update-test\\README.TXT"));
    expectWrittenFromMember(joinWindowsPath(installDir, "ソフト\\MANUAL.TXT"), edition, "MANUAL.TXT",
                            fixture("update-test\\MANUAL.TXT"));
    // The item for type 1 is passed over.
    expectSameBytes(joinWindowsPath(installDir, "DATA\\DATA.BIN"), discFile("GAME\\DATA\\DATA.BIN"));
    expectSameBytes(tempUpdateIni(), fixture("update-test\\UPDATE.INI"));
}

TEST(EmbeddedUpdate, TypeZeroGetsTheItemsForEveryTypeAndForTypeZero) {
    expectTypeZeroUpdate(UPDATE_TEST_EDITION_PATH);
}

// The Authenticode signature is appended to the file; the archive stays
// where the setup finds it.
TEST(EmbeddedUpdate, ASignedEditionWritesItsCorrectedFilesAsTheUnsignedOne) {
    expectTypeZeroUpdate(SIGNED_UPDATE_EDITION_PATH);
}

TEST(EmbeddedUpdate, TypeOneChosenInTheWizardGetsTheItemForTypeOne) {
    writeThreeTypeDisc(0);
    SetupProcess setup;
    ASSERT_TRUE(startEdition(setup, UPDATE_TEST_EDITION_PATH, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kTypePageText));
    pressButton(wizard, IDC_TYPE1);
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kDestinationPageText));
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));

    std::string edition = windowsPathOf(UPDATE_TEST_EDITION_PATH);
    std::string installDir = defaultInstallDir();
    // The item for type 0 would have failed here: FULL has no folder ソフト.
    EXPECT_EQ((std::vector<std::string>{"DATA\\DATA.BIN", "README.TXT", "setup.dll"}), listFiles(installDir));
    expectWrittenFromMember(joinWindowsPath(installDir, "DATA\\DATA.BIN"), edition, "DATA.BIN",
                            fixture("update-test\\DATA.BIN"));
    expectWrittenFromMember(joinWindowsPath(installDir, "README.TXT"), edition, "README.TXT",
                            fixture("update-test\\README.TXT"));
    std::string instPath;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    EXPECT_EQ(installDir, instPath);
}

TEST(EmbeddedUpdate, AFolderMissingFromTheInstallationFailsTheWriteAndIsRolledBack) {
    writeThreeTypeDisc(2);
    SetupProcess setup;
    ASSERT_TRUE(startEdition(setup, UPDATE_TEST_EDITION_PATH, "/a"));

    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ(kWriteFailed, box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    EXPECT_EQ(findWizard(setup.id), GetWindow(box.window, GW_OWNER));
    // The item before the failing one has been written.
    std::string installDir = defaultInstallDir();
    expectSameBytes(joinWindowsPath(installDir, "README.TXT"), fixture("update-test\\README.TXT"));
    answerMessageBox(box, IDOK);

    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(installDir));
    expectRecordsGone();
    expectNothingLeftOutsideInstallDir();
}

TEST(EmbeddedUpdate, OverwriteOnlyReplacesOnlyFilesThatTheInstallationHolds) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startEdition(setup, OVERWRITE_ONLY_EDITION_PATH, "/a"));
    // A box would hold the automatic run up until the wait ran out.
    EXPECT_EQ(1, waitForExit(setup));

    std::string installDir = defaultInstallDir();
    EXPECT_EQ((std::vector<std::string>{"DATA\\DATA.BIN", "README.TXT", "setup.dll"}), listFiles(installDir));
    EXPECT_FALSE(folderExists(joinWindowsPath(installDir, "EXTRA")));
    expectSameBytes(joinWindowsPath(installDir, "DATA\\DATA.BIN"), discFile("GAME\\DATA\\DATA.BIN"));
    expectWrittenFromMember(joinWindowsPath(installDir, "README.TXT"), windowsPathOf(OVERWRITE_ONLY_EDITION_PATH),
                            "README.TXT", fixture("update-overwrite-only\\README.TXT"));
}

// An antivirus or indexer holds the old copy of a corrected file open
// without delete sharing, as it does with a file just written; Wine refuses
// the rename over it as Windows does. The old copy is ソフト\MANUAL.TXT in a
// folder that stands at the destination already: no copy of the disc
// touches it, only the corrected file of type 0. Held before the run, it
// stops the step before the copy (install_copy_held_test.cpp); held from
// the moment the update begins (the driver stops the setup there), it
// meets the rename's own wait.
struct HeldManual {
    std::string folder = joinWindowsPath(defaultInstallDir(), "ソフト");
    std::string path = joinWindowsPath(folder, "MANUAL.TXT");
    HANDLE handle = INVALID_HANDLE_VALUE;
    void hold() {
        ASSERT_TRUE(writeFileBytes(path, "an older manual\r\n"));
        handle =
            CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    }
    void letGo() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    ~HeldManual() { letGo(); }
    // Starts the edition under the driver and holds the old copy once the
    // setup has reached the update, after the look before the copy.
    void holdOnceTheUpdateBegins(SetupProcess& setup) {
        ASSERT_TRUE(writeFileBytes(path, "an older manual\r\n"));
        SetupStart start;
        start.program = windowsPathOf(UPDATE_TEST_EDITION_PATH);
        start.arguments = "/a";
        start.debugged = true;
        start.pauseAtFunction = "applyEmbeddedUpdate";
        ASSERT_TRUE(startSetup(setup, start));
        ASSERT_TRUE(waitForPause(setup)) << "the setup never reached the update";
        hold();
        resumeFromPause(setup);
    }
    // The new file the setup writes under a fresh name beside the old one.
    bool freshFileBeside() const {
        for (const std::string& name : listFiles(folder))
            if (name.size() > strlen("MANUAL.TXT.") && name.compare(0, strlen("MANUAL.TXT."), "MANUAL.TXT.") == 0)
                return true;
        return false;
    }
};

TEST(EmbeddedUpdate, ACorrectedFileHeldOpenForAWhileIsWrittenOnceLetGo) {
    writeThreeTypeDisc(0);
    HeldManual held;
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(held.holdOnceTheUpdateBegins(setup));
    // The new file stands beside the held one: the setup has met the hold.
    MessageBoxInfo box;
    ASSERT_TRUE(
        waitUntil([&] { return held.freshFileBeside() || findMessageBox(setup.id, box) || !isRunning(setup); }));
    ASSERT_TRUE(held.freshFileBeside()) << "the setup never wrote the corrected file: " << box.text;
    // Held three seconds longer, as a scan of the file would.
    Sleep(3000);
    held.letGo();

    std::string what;
    EXPECT_TRUE(endsWithoutMessageBox(setup, &what)) << what;
    EXPECT_EQ(1, waitForExit(setup));
    expectWrittenFromMember(held.path, windowsPathOf(UPDATE_TEST_EDITION_PATH), "MANUAL.TXT",
                            fixture("update-test\\MANUAL.TXT"));
    EXPECT_EQ((std::vector<std::string>{"MANUAL.TXT", "OLD.TXT"}), listFiles(held.folder));
    std::string instPath;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
}

TEST(EmbeddedUpdate, ACorrectedFileHeldPastTheWaitFailsTheWriteAndIsRolledBack) {
    writeThreeTypeDisc(0);
    HeldManual held;
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(held.holdOnceTheUpdateBegins(setup));

    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ(kWriteFailed, box.text);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    // Still held while the box is open: the setup gave up by itself.
    answerMessageBox(box, IDOK);
    expectInterruptedRun(setup);
    held.letGo();
    expectRecordsGone();
    // The old copy whole, and no new file left beside it.
    std::string bytes;
    EXPECT_TRUE(readFileBytes(held.path, bytes));
    EXPECT_EQ("an older manual\r\n", bytes);
    EXPECT_FALSE(held.freshFileBeside());
}

// Ended from outside (killed, or the power lost) while a corrected file
// waits for the held old copy, its new bytes complete beside it: every file
// of the update is the old one or the new one, none of them cut.
TEST(EmbeddedUpdate, EndedWhileACorrectedFileWaitsLeavesEachFileOldOrNewNeverCut) {
    writeThreeTypeDisc(0);
    HeldManual held;
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(held.holdOnceTheUpdateBegins(setup));
    ASSERT_TRUE(waitUntil([&] { return held.freshFileBeside() || !isRunning(setup); }));
    terminateSetup(setup);
    held.letGo();

    std::string bytes;
    EXPECT_TRUE(readFileBytes(held.path, bytes));
    EXPECT_EQ("an older manual\r\n", bytes);
    // README.TXT, the item before, is new and whole.
    expectSameBytes(joinWindowsPath(defaultInstallDir(), "README.TXT"), fixture("update-test\\README.TXT"));
}

// An edition whose archive cannot serve UPDATE.INI: the messages in the
// order the user sees them, then the interruption and the rollback, which
// leaves nothing of the run behind.
void expectBrokenArchiveRolledBack(const char* edition, const std::vector<std::string>& messages,
                                   const SetupIni& disc = defaultSetupIni()) {
    ASSERT_TRUE(writeDisc('D', disc));
    SetupProcess setup;
    ASSERT_TRUE(startEdition(setup, edition, "/a"));
    for (const std::string& message : messages) {
        MessageBoxInfo box;
        ASSERT_TRUE(waitForMessageBox(setup, box)) << "no box \"" << message << "\"";
        // By now the run has made its Start-menu folder and its Play task.
        EXPECT_TRUE(folderExists(startMenuFolder()));
        EXPECT_EQ(1u, knownGames().size());
        EXPECT_EQ(message, box.text);
        EXPECT_EQ(wizardCaption(), box.caption);
        EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
        answerMessageBox(box, IDOK);
    }
    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(defaultInstallDir()));
    expectRecordsGone();
    expectNothingLeftOutsideInstallDir();
}

TEST(EmbeddedUpdate, AnArchiveWithoutUpdateIniIsRolledBack) {
    expectBrokenArchiveRolledBack(NO_UPDATE_INI_EDITION_PATH,
                                  {"Can't Find File in Resource !!", "UPDATE.INI not found at UPDATE.ZR4"});
}

TEST(EmbeddedUpdate, AnArchiveThatCannotBeOpenedIsRolledBack) {
    expectBrokenArchiveRolledBack(DAMAGED_ARCHIVE_EDITION_PATH, {"RESOURCE READ ERROR"});
}

// Type 1 of this edition lists DATA\ABSENT.BIN, which its archive lacks.
TEST(EmbeddedUpdate, AMemberMissingFromTheArchiveIsRolledBack) {
    expectBrokenArchiveRolledBack(MISSING_MEMBER_EDITION_PATH, {"Can't Find File in Resource !!", kWriteFailed},
                                  defaultSetupIni()
                                      .set("InstallSelects", "2")
                                      .set("InstallTitle1", "全部")
                                      .set("InstallFiles1", "GAME")
                                      .set("DefaultSelect", "1"));
}

// The user's temporary folder, where UPDATE.INI goes, does not exist.
TEST(EmbeddedUpdate, AMissingTemporaryFolderIsRolledBack) {
    const char kMissing[] = "C:\\no such temp";
    ASSERT_FALSE(folderExists(kMissing));
    // The setup takes the variables from the test program that starts it;
    // they are put back for the tests after this one.
    struct Variable {
        const char* name;
        char saved[MAX_PATH];
        DWORD length;
    } variables[] = {{"TMP", {}, 0}, {"TEMP", {}, 0}};
    for (Variable& v : variables) {
        v.length = GetEnvironmentVariableA(v.name, v.saved, sizeof v.saved);
        SetEnvironmentVariableA(v.name, kMissing);
    }
    expectBrokenArchiveRolledBack(UPDATE_TEST_EDITION_PATH, {"UPDATE.INI not found at UPDATE.ZR4"});
    for (Variable& v : variables) SetEnvironmentVariableA(v.name, v.length != 0 ? v.saved : NULL);
}

} // namespace
