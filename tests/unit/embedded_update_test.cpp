/*
 * Checks how an UPDATE.INI is turned into a list of files to update, and how the update step fails
 * when its resource is absent. The list tests share one fixture: a test writes an [UPDATE] section
 * to a temporary file, runs collectUpdateItems for the type held in the fixture, and compares the
 * paths and name offsets it gets back. The section must be written before anything is collected,
 * and a test that needs a second section moves to a fresh file first. The offset cases and the
 * resource test stand apart from that fixture.
 */
#include "common/common.h"
#include "config/setup_state.h"
#include "install/embedded_update.h"
#include "install/install.h"
#include "message_box_catcher.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- name offset

struct OffsetCase {
    const char* path;
    // Counted in bytes, not characters; 0 when the path has no folder part.
    int32_t expected;
};

class MemberNameOffset : public ::testing::TestWithParam<OffsetCase> {};

// A plain byte search for the last backslash would give 2 for 表.TXT and 7 for DATA\ソフト.TXT, where
// 0 and 5 are right. In ソ\a.dat the character fills bytes 0 and 1 and the real separator is byte
// 2, so the name starts at 3.
TEST_P(MemberNameOffset, SplitsOnlyAtRealBackslashes) {
    EXPECT_EQ(GetParam().expected, memberNameOffset(GetParam().path)) << GetParam().path;
}

// ソ is 83 5C and 表 is 95 5C: their trail bytes equal the backslash.
INSTANTIATE_TEST_SUITE_P(Cases, MemberNameOffset,
                         ::testing::Values(OffsetCase{"README.TXT", 0}, OffsetCase{"", 0},
                                           OffsetCase{"DATA\\DATA.BIN", 5}, OffsetCase{"A\\B\\C.DAT", 4},
                                           OffsetCase{"DATA\\", 5}, OffsetCase{"ソ\\a.dat", 3},
                                           OffsetCase{"表\\a.dat", 3}, OffsetCase{"表.TXT", 0},
                                           OffsetCase{"DATA\\ソフト.TXT", 5}, OffsetCase{"ソ\\表ソ.BIN", 3},
                                           // A lead byte at the very end has no trail byte to step over.
                                           OffsetCase{"A\\B\x83", 2}));

// ------------------------------------------------------------- UPDATE.INI files

// Each test writes its own UPDATE.INI under a name of its own, so that no
// cached profile of an earlier test is read.
class UpdateIni : public ::testing::Test {
  protected:
    // The static serial outlives each fixture object, so a repeated call within one test also
    // yields a new name; the process id keeps parallel runs apart.
    void SetUp() override {
        resetSetupState();
        static int serial = 0;
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        snprintf(iniPath_, sizeof iniPath_, "%supdate-%lu-%d.ini", temp, GetCurrentProcessId(), ++serial);
    }
    void TearDown() override { DeleteFileA(iniPath_); }
    // Leaves type_ as the test set it; only the file and the setup state start anew.
    void startAnotherFile() {
        TearDown();
        SetUp();
    }

    // Surrounds the keys with decoys: a reader that strayed outside [UPDATE] would pick up
    // SETUP.TXT or OTHER.TXT. A failed ASSERT here leaves only this helper, and the calling test
    // goes on.
    void writeUpdateSection(const std::vector<std::pair<std::string, std::string>>& keys) {
        std::string text = "[SETUP]\r\nUpdateFile00=SETUP.TXT\r\n[UPDATE]\r\n";
        for (const auto& key : keys) text += key.first + "=" + key.second + "\r\n";
        text += "[OTHER]\r\nUpdateFile01=OTHER.TXT\r\n";
        // Binary mode, since text mode would turn each \r\n into \r\r\n.
        FILE* file = fopen(iniPath_, "wb");
        ASSERT_NE(nullptr, file);
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    void collect() { count_ = collectUpdateItems(iniPath_, type_, items_); }
    // Also leaves items_ and count_ filled, so a test can look at the offsets afterwards.
    std::vector<std::string> collectedPaths() {
        collect();
        std::vector<std::string> paths;
        for (int i = 0; i < count_; ++i) paths.push_back(items_[i].path);
        return paths;
    }

    char iniPath_[MAX_PATH] = {};
    // Zero-based, matched against the digit before the comma in a value.
    int32_t type_ = 0;
    UpdateItem items_[kMaxUpdateItems] = {};
    int32_t count_ = 0;
};

std::string keyName(int i) {
    char key[16];
    snprintf(key, sizeof key, "UpdateFile%02d", i);
    return key;
}

TEST_F(UpdateIni, TypePrefixesSelectItemsForTheChosenTypeOnly) {
    // One character before a comma is a type prefix, and an item whose prefix is not the chosen
    // type is dropped. "/" sits just below "0", and ｱ is a single byte above ASCII. "12," has two
    // characters in front of the comma, so it stays part of the path and suits every type.
    writeUpdateSection({{"UpdateFile00", "0,A\\ZERO.DAT"},
                        {"UpdateFile01", "1,B\\ONE.DAT"},
                        {"UpdateFile02", "2,TWO.DAT"},
                        {"UpdateFile03", "ALL.DAT"},
                        {"UpdateFile04", "3,THREE.DAT"},
                        {"UpdateFile05", "x,X.DAT"},
                        {"UpdateFile06", "ｱ,KANA.DAT"},
                        {"UpdateFile07", "/,SLASH.DAT"},
                        {"UpdateFile08", "12,DIR\\NOT.DAT"}});
    const std::vector<std::vector<std::string>> expected = {{"A\\ZERO.DAT", "ALL.DAT", "12,DIR\\NOT.DAT"},
                                                            {"B\\ONE.DAT", "ALL.DAT", "12,DIR\\NOT.DAT"},
                                                            {"TWO.DAT", "ALL.DAT", "12,DIR\\NOT.DAT"}};
    for (int type = 0; type < 3; ++type) {
        type_ = type;
        EXPECT_EQ(expected[type], collectedPaths()) << "type " << type;
    }
    // The offset is taken in the path without its prefix.
    type_ = 1;
    // The loop left the items of type 2 behind. For type 1 the first path is B\ONE.DAT, with its
    // name at 2; counted with the prefix it would be 4.
    collect();
    EXPECT_EQ(2, items_[0].nameOffset);
}

TEST_F(UpdateIni, TheFirstMissingOrEmptyKeyEndsTheList) {
    // UpdateFile02 is missing, so D.DAT is never reached.
    writeUpdateSection({{"UpdateFile00", "A.DAT"}, {"UpdateFile01", "B.DAT"}, {"UpdateFile03", "D.DAT"}});
    EXPECT_EQ((std::vector<std::string>{"A.DAT", "B.DAT"}), collectedPaths());

    startAnotherFile();
    writeUpdateSection({{"UpdateFile00", "A.DAT"}, {"UpdateFile01", ""}, {"UpdateFile02", "C.DAT"}});
    EXPECT_EQ((std::vector<std::string>{"A.DAT"}), collectedPaths());

    // No [UPDATE] keys at all, as in the file the sample edition carries.
    startAnotherFile();
    writeUpdateSection({});
    EXPECT_TRUE(collectedPaths().empty());
}

TEST_F(UpdateIni, ItemsOfAnotherTypeDoNotEndTheList) {
    // Both skipped items come before the match, so stopping at the first mismatch would give an
    // empty list.
    writeUpdateSection({{"UpdateFile00", "1,A.DAT"}, {"UpdateFile01", "2,B.DAT"}, {"UpdateFile02", "C.DAT"}});
    type_ = 0;
    EXPECT_EQ((std::vector<std::string>{"C.DAT"}), collectedPaths());
}

TEST_F(UpdateIni, SixteenItemsAtMostAndNoKeyAfterUpdateFile15) {
    std::vector<std::pair<std::string, std::string>> keys;
    // Seventeen keys, 00 to 16, one more than the list may take.
    for (int i = 0; i <= 16; ++i) keys.emplace_back(keyName(i), "F" + std::to_string(i) + ".DAT");
    writeUpdateSection(keys);
    std::vector<std::string> paths = collectedPaths();
    ASSERT_EQ(16u, paths.size());
    EXPECT_EQ("F15.DAT", paths[15]);

    // With room left in the list, UpdateFile16 is still not read.
    startAnotherFile();
    // UpdateFile00 now belongs to type 2 while type 0 is chosen, so 01 to 15 fill only fifteen of
    // the sixteen places.
    keys[0].second = "2,OTHER.DAT";
    writeUpdateSection(keys);
    paths = collectedPaths();
    ASSERT_EQ(15u, paths.size());
    EXPECT_EQ("F1.DAT", paths[0]);
    EXPECT_EQ("F15.DAT", paths[14]);
}

TEST_F(UpdateIni, AValueTooLongForAPathIsMarkedInsteadOfCut) {
    std::string longest(259, 'a');
    std::string tooLong(260, 'b');
    // The folder's 4 bytes and the remaining 255 make 259, the longest path that is kept. The
    // second value has 260 bytes once its prefix is gone.
    writeUpdateSection({{"UpdateFile00", "DIR\\" + longest.substr(4)},
                        {"UpdateFile01", "0," + tooLong},
                        {"UpdateFile02", "LAST.DAT"}});
    collect();
    ASSERT_EQ(3, count_);
    EXPECT_EQ(259u, strlen(items_[0].path));
    EXPECT_EQ(4, items_[0].nameOffset);
    // The item keeps its place in the list with an empty path, and the marker in nameOffset tells
    // it from a usable one; the items after it are still collected.
    EXPECT_STREQ("", items_[1].path);
    EXPECT_EQ(kUpdateItemTooLong, items_[1].nameOffset);
    EXPECT_STREQ("LAST.DAT", items_[2].path);
}

TEST_F(UpdateIni, OverwriteOnlyIsOnForANonZeroDecimalReading) {
    struct Case {
        const char* value; // null: no key
        bool on;
    };
    // Reading stops at the first character that is no digit: 7abc gives 7, 0x10 gives 0.
    // 4294967296 is 2 to the 32nd, which would wrap to 0 in 32 bits yet must count as on.
    const Case cases[] = {
        {NULL, false}, {"", false}, {"0", false}, {"000", false}, {"-0", false},  {"abc", false},  {"0x10", false},
        {"1", true},   {"2", true}, {"-1", true}, {"+3", true},   {"7abc", true}, {"00010", true}, {"4294967296", true},
    };
    for (const Case& c : cases) {
        startAnotherFile();
        // A null value leaves the key out altogether, while an empty string writes
        // "OverwriteOnly=" with nothing behind it.
        if (c.value == NULL)
            writeUpdateSection({{"UpdateFile00", "A.DAT"}});
        else
            writeUpdateSection({{"OverwriteOnly", c.value}});
        EXPECT_EQ(c.on, overwriteOnlyIsOn(iniPath_)) << (c.value ? c.value : "(no key)");
    }
}

// ------------------------------------------------------------- the resource

TEST(ApplyEmbeddedUpdate, AModuleWithoutTheUpdateResourceFailsWithItsMessage) {
    resetSetupState();
    // Set after the reset, so that the last check shows the box takes its caption from the setup
    // state.
    copyText(g_state.setupCaption, "Caption");
    // The test program carries no resource UPDATE 102.
    g_state.hInstance = GetModuleHandleA(NULL);
    MessageBoxCatcher catcher;
    EXPECT_EQ(0, applyEmbeddedUpdate());
    auto boxes = catcher.boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("UPDATE.ZR4 not found", boxes[0].text);
    EXPECT_EQ("Caption", boxes[0].caption);
}

} // namespace
