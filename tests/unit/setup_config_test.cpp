#include "config/config.h"
#include "config/setup_keys.h"
#include "message_box_catcher.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A complete, valid [SETUP] section; cases change or remove single keys.
std::vector<std::pair<std::string, std::string>> validKeys() {
    // The counts and the numbered keys must agree: InstallSelects=2 needs InstallTitle0 and
    // InstallTitle1, and Shortcuts=2 needs Shortcut0 and Shortcut1. Raising a count here without
    // adding its keys makes the load fail with a missing-key box.
    return {
        {"CompanyName", "Maker"},
        {"GameTitle", "ゲーム表"},
        {"GameDir", "Game"},
        {"GameExe", "Game.exe"},
        {"UninstExe", "Uninst.exe"},
        {"SetupBmp", "A.BMP,B.BMP,C.BMP"},
        {"InstallSelects", "2"},
        {"InstallTitle0", "標準"},
        {"InstallFiles0", "1:data,movie,2:voice,bgm"},
        {"InstallTitle1", "最小"},
        {"InstallFiles1", "data, movie"},
        {"Shortcuts", "2"},
        {"Shortcut0", "Game.exe,Play Game,Game.ico"},
        {"Shortcut1", "http://example.com/,Site"},
    };
}

class SetupConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first because the path set below is itself part of g_state.
        resetSetupState();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // GetTempPathA ends its result with a backslash, so the format adds none. The process id
        // keeps test programs running side by side off each other's file; tests within one process
        // reuse the name.
        snprintf(g_state.setupIniPath, sizeof g_state.setupIniPath, "%sSETUP-%lu.INI", temp, GetCurrentProcessId());
    }
    void TearDown() override { DeleteFileA(g_state.setupIniPath); }

    void writeIni(const std::vector<std::pair<std::string, std::string>>& keys) {
        std::string text = "[SETUP]\r\n";
        for (const auto& key : keys) text += key.first + "=" + key.second + "\r\n";
        FILE* file = fopen(g_state.setupIniPath, "wb");
        ASSERT_NE(nullptr, file);
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
    // Loads with the given changes to the valid keys ("<remove>" drops a
    // key, other names are added) and returns the boxes shown.
    std::vector<CaughtBox> load(const std::map<std::string, std::string>& changes, bool* loaded) {
        auto keys = validKeys();
        std::vector<std::pair<std::string, std::string>> written;
        for (auto key : keys) {
            auto change = changes.find(key.first);
            if (change != changes.end()) {
                if (change->second == "<remove>") continue;
                key.second = change->second;
            }
            written.push_back(key);
        }
        for (const auto& change : changes)
            if (change.second != "<remove>" &&
                std::none_of(keys.begin(), keys.end(), [&](const auto& k) { return k.first == change.first; }))
                written.push_back(change);
        writeIni(written);
        MessageBoxCatcher catcher;
        *loaded = loadSetupConfig(g_state.setupIniPath);
        Sleep(50);
        return catcher.boxes();
    }
};

TEST_F(SetupConfigTest, ValidFileLoadsEveryField) {
    bool loaded;
    auto boxes = load({{"InstallSize1", "5000000000"},
                       {"DiskCheckFile2", "DISC2.TAG"},
                       {"ExecApp", "notepad.exe,readme.txt"},
                       {"InstallDirectX", "1"},
                       {"AdditionalUninstallFiles", "save.dat,config.dat"}},
                      &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty());
    const SetupConfig& c = g_state.config;
    EXPECT_STREQ("ゲーム表", c.GameTitle);
    EXPECT_STREQ("ゲーム表", c.GameClass); // missing GameClass copies the title
    EXPECT_EQ(2, c.lastSetupBmpIndex);
    EXPECT_STREQ("C.BMP", c.setupBmps[2]);
    EXPECT_STREQ("", c.setupBmps[3]);

    const InstallType& first = c.installTypes[0];
    EXPECT_TRUE(first.multiDisc);
    const char* paths[] = {"data", "movie", "voice", "bgm"};
    const int discs[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(paths[i], first.items[i].path);
        EXPECT_EQ(discs[i], first.items[i].disc);
    }
    EXPECT_STREQ("", first.items[4].path);
    EXPECT_EQ(0u, first.size);
    EXPECT_FALSE(c.installTypes[1].multiDisc);
    EXPECT_STREQ("movie", c.installTypes[1].items[1].path);
    EXPECT_EQ(5000000000ull, c.installTypes[1].size);

    EXPECT_STREQ("Game.ico", c.shortcutSpecs[0].icon);
    EXPECT_STREQ("Site", c.shortcutSpecs[1].name);
    EXPECT_STREQ("", c.shortcutSpecs[1].icon);
    EXPECT_STREQ("DISC2.TAG", c.diskCheckFiles[2]);
    EXPECT_STREQ("", c.diskCheckFiles[1]);
    EXPECT_STREQ("notepad.exe", c.execAppCommand);
    EXPECT_STREQ("readme.txt", c.execAppArgument);
    EXPECT_EQ(0x10008u, c.directXFlags);
    EXPECT_STREQ("ＤｉｒｅｃｔＸをインストールする", c.InstallDXMessage);
    EXPECT_STREQ("インストール方法を選択して下さい", c.SelectSetupMessage);
    EXPECT_EQ(2, c.additionalUninstallFileCount);
    EXPECT_STREQ("config.dat", c.additionalUninstallFiles[1]);
    EXPECT_FALSE(g_state.reportMissingKeys);
    // The optional keys left out record no error.
    EXPECT_EQ(kConfigNoError, g_state.configError.kind);
}

TEST_F(SetupConfigTest, ADiscPrefixZeroKeepsTheTypeOnTheFirstDisc) {
    // Such a type is checked and measured before the wizard like any other.
    bool loaded;
    load({{"InstallFiles1", "0:data,movie"}}, &loaded);
    ASSERT_TRUE(loaded);
    const InstallType& type = g_state.config.installTypes[1];
    // The prefix "0:" gives the same disc number as no prefix, so multiDisc follows the number and
    // not the mere presence of a prefix.
    EXPECT_FALSE(type.multiDisc);
    EXPECT_STREQ("data", type.items[0].path);
    EXPECT_EQ(0, type.items[0].disc);
    EXPECT_EQ(0, type.items[1].disc);
}

TEST_F(SetupConfigTest, AListItemOf259BytesFitsItsFieldAndOf260IsRefused) {
    bool loaded;
    // 259 bytes and the NUL fill the 260-byte field exactly. The whole value is 264 bytes long, so
    // the list must be read into a buffer larger than one item's field.
    auto boxes = load({{"InstallFiles1", "data," + std::string(259, 'x')}}, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(std::string(259, 'x'), g_state.config.installTypes[1].items[1].path);

    resetSetupState();
    // The second load gets a reset state and its path again, so nothing left from the first load
    // can satisfy the checks below.
    SetUp();
    boxes = load({{"InstallFiles1", "data," + std::string(260, 'x')}}, &loaded);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("SETUP.INI : InstallFiles1 エラー", boxes[0].text);
}

TEST_F(SetupConfigTest, FortyOneFileItemsKeepTheFirstForty) {
    std::string list;
    for (int i = 0; i < 41; ++i) list += (i ? "," : "") + std::string("item") + std::to_string(i);
    bool loaded;
    auto boxes = load({{"InstallFiles1", list}}, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty());
    const InstallType& type = g_state.config.installTypes[1];
    for (int i = 0; i < kMaxInstallItems; ++i) EXPECT_EQ("item" + std::to_string(i), type.items[i].path) << i;
}

// The profile reader is given one byte less than the buffer and keeps one
// byte for its NUL: a value keeps at most size - 2 bytes.
TEST_F(SetupConfigTest, ValuesAreCutWhereTheProfileReaderIsBounded) {
    // With size 20 the reader is given 19 and stores at most 18 bytes and a NUL: values of 17 and
    // 18 bytes survive whole, those of 19 and 40 are cut to 18. The kPathSize rows check the same
    // limit at 258.
    struct {
        size_t size, valueLength, kept;
    } cases[] = {{20, 17, 17}, {20, 18, 18}, {20, 19, 18}, {20, 40, 18}, {kPathSize, 258, 258}, {kPathSize, 259, 258}};
    for (const auto& c : cases) {
        std::string value;
        // The letters cycle so that a lost or shifted byte changes the text; a run of one letter
        // would reveal only a wrong length.
        for (size_t i = 0; i < c.valueLength; ++i) value += (char)('a' + i % 26);
        writeIni({{"Key", value}});
        // One byte more than the size passed on, holding '#', to show a write past the end.
        std::vector<char> buffer(c.size + 1, '#');
        // A cut value still counts as read: the result is true even where bytes were lost.
        EXPECT_TRUE(readIniString("SETUP", "Key", buffer.data(), c.size, g_state.setupIniPath));
        SCOPED_TRACE("size " + std::to_string(c.size) + ", value of " + std::to_string(c.valueLength));
        EXPECT_EQ(value.substr(0, c.kept), std::string(buffer.data()));
        EXPECT_EQ('#', buffer[c.size]) << "written past the buffer";
    }
    // Through a real field: a name of 259 bytes loses its last byte.
    bool loaded;
    // A plain text value that is too long is shortened and the load succeeds, unlike a list item,
    // which is refused.
    load({{"CompanyName", std::string(259, 'c')}}, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::string(258, 'c'), g_state.config.CompanyName);
}

struct ErrorCase {
    // Becomes the suffix of the test's name, so gtest requires it to be unique and made of
    // letters, digits and underscores.
    const char* name;
    // In the form load() takes, "<remove>" included.
    std::map<std::string, std::string> changes;
    const char* message;
    // The key the failure records, for a caller that must not read the
    // message: the table's entry and the number of a numbered key.
    ConfigErrorKind kind;
    SetupKeyId key;
    // 0 stands both for a key without a number and for a numbered key ending in 0, such as
    // Shortcut0; only the key tells them apart.
    int number;
};

class SetupConfigErrorTest : public SetupConfigTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SetupConfigErrorTest, ShowsExactlyItsMessageAndFails) {
    // Starts as true, so the check below proves that the load stored a failure.
    bool loaded = true;
    auto boxes = load(GetParam().changes, &loaded);
    EXPECT_FALSE(loaded);
    // Exactly one box means that loading stops at the first error. The check is fatal because
    // boxes[0] is read next.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(GetParam().message, boxes[0].text);
    EXPECT_EQ("INSTCMMN", boxes[0].caption);
    EXPECT_EQ(GetParam().kind, g_state.configError.kind);
    EXPECT_EQ(GetParam().key, g_state.configError.key);
    EXPECT_EQ(GetParam().number, g_state.configError.number);
}

// Longer than the 259 bytes that an item's field can hold beside its NUL.
const std::string kLongItem(300, 'x');

INSTANTIATE_TEST_SUITE_P(Messages, SetupConfigErrorTest,
                         ::testing::Values(ErrorCase{"MissingCompany",
                                                     {{"CompanyName", "<remove>"}},
                                                     "SETUP.INI : CompanyName キーが存在しません",
                                                     kConfigKeyMissing,
                                                     kKeyCompanyName,
                                                     0},
                                           ErrorCase{"EmptyGameExe",
                                                     {{"GameExe", ""}},
                                                     "SETUP.INI : GameExe キーが存在しません",
                                                     kConfigKeyMissing,
                                                     kKeyGameExe,
                                                     0},
                                           ErrorCase{"MissingUninst",
                                                     {{"UninstExe", "<remove>"}},
                                                     "SETUP.INI : UninstExe キーが存在しません",
                                                     kConfigKeyMissing,
                                                     kKeyUninstExe,
                                                     0},
                                           ErrorCase{"NoBitmapName",
                                                     {{"SetupBmp", " ,A.BMP"}},
                                                     "SETUP.INI : SetupBmps エラー",
                                                     kConfigListError,
                                                     kKeySetupBmp,
                                                     0},
                                           ErrorCase{"MissingSelects",
                                                     {{"InstallSelects", "<remove>"}},
                                                     "SETUP.INI : InstallSelects キーが存在しません",
                                                     kConfigKeyMissing,
                                                     kKeyInstallSelects,
                                                     0},
                                           ErrorCase{"FourTypes",
                                                     {{"InstallSelects", "4"}},
                                                     "SETUP.INI : InstallSelect オーバー",
                                                     kConfigCountOver,
                                                     kKeyInstallSelects,
                                                     0},
                                           ErrorCase{"MissingTitle",
                                                     {{"InstallTitle1", "<remove>"}},
                                                     "SETUP.INI : InstallTitle1 キーが存在しません",
                                                     kConfigKeyMissing,
                                                     kKeyInstallTitle,
                                                     1},
                                           ErrorCase{"NoFileItem",
                                                     {{"InstallFiles1", ",data"}},
                                                     "SETUP.INI : InstallFiles1 エラー",
                                                     kConfigListError,
                                                     kKeyInstallFiles,
                                                     1},
                                           ErrorCase{"ElevenShortcuts",
                                                     {{"Shortcuts", "11"}},
                                                     "SETUP.INI : Shortcuts オーバー",
                                                     kConfigCountOver,
                                                     kKeyShortcuts,
                                                     0},
                                           ErrorCase{"ShortcutWithoutName",
                                                     {{"Shortcut0", "Game.exe"}},
                                                     "SETUP.INI : Shortcut0 エラー",
                                                     kConfigListError,
                                                     kKeyShortcut,
                                                     0},
                                           ErrorCase{"MissingShortcut",
                                                     {{"Shortcut1", "<remove>"}},
                                                     "SETUP.INI : Shortcut1 キーが存在しません",
                                                     kConfigKeyMissing,
                                                     kKeyShortcut,
                                                     1},
                                           ErrorCase{"ExecAppOneItem",
                                                     {{"ExecApp", "notepad.exe"}},
                                                     "SETUP.INI : ExecApp エラー",
                                                     kConfigListError,
                                                     kKeyExecApp,
                                                     0},
                                           // An item that would not fit its 260-byte field is refused, not cut.
                                           ErrorCase{"FileItemTooLong",
                                                     {{"InstallFiles0", "data," + kLongItem}},
                                                     "SETUP.INI : InstallFiles0 エラー",
                                                     kConfigListError,
                                                     kKeyInstallFiles,
                                                     0},
                                           ErrorCase{
                                               "UninstallNameTooLong",
                                               {{"AdditionalUninstallFiles", "save.dat," + kLongItem + ",config.dat"}},
                                               "SETUP.INI : AdditionalUninstallFiles エラー",
                                               kConfigListError,
                                               kKeyAdditionalUninstallFiles,
                                               0},
                                           // Counts beyond the 32-bit range meet their range check instead of
                                           // wrapping around to 3 types or 1 shortcut.
                                           ErrorCase{"TypesBeyond32Bits",
                                                     {{"InstallSelects", "4294967299"}},
                                                     "SETUP.INI : InstallSelect オーバー",
                                                     kConfigCountOver,
                                                     kKeyInstallSelects,
                                                     0},
                                           ErrorCase{"ShortcutsBeyond32Bits",
                                                     {{"Shortcuts", "4294967297"}},
                                                     "SETUP.INI : Shortcuts オーバー",
                                                     kConfigCountOver,
                                                     kKeyShortcuts,
                                                     0}),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(SetupConfigTest, ZeroTypesAndShortcutsLoadAndOptionalKeysAreSilent) {
    bool loaded;
    auto boxes =
        load({{"InstallSelects", "0"}, {"Shortcuts", "-1"}, {"InstallFiles0", "<remove>"}, {"InstallDirectX", "0"}},
             &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(0, g_state.config.InstallSelects);
    EXPECT_EQ(0x10000u, g_state.config.directXFlags);
    EXPECT_STREQ("", g_state.config.execAppCommand);
}

// Names beyond the twentieth are dropped without failing the load, so the last index is 19.
TEST_F(SetupConfigTest, TwentyFiveBitmapsKeepTheFirstTwenty) {
    std::string names;
    for (int i = 0; i < 25; ++i) names += (i ? "," : "") + std::string("B") + std::to_string(i) + ".BMP";
    bool loaded;
    load({{"SetupBmp", names}}, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(19, g_state.config.lastSetupBmpIndex);
    EXPECT_STREQ("B19.BMP", g_state.config.setupBmps[19]);
}

TEST_F(SetupConfigTest, DirectXBitsAndSizes) {
    // The two lowest bits of the value count: 1 gives 0x8, 2 gives 0x10, and 3 gives both, 0x18. 7
    // gives the same as 3, and text without digits acts like 0.
    struct {
        const char* value;
        uint32_t flags;
    } cases[] = {{"2", 0x10010u}, {"3", 0x10018u}, {"7", 0x10018u}, {"abc", 0x10000u}};
    for (const auto& c : cases) {
        resetSetupState();
        SetUp();
        bool loaded;
        load({{"InstallDirectX", c.value}, {"InstallSize0", "12x"}}, &loaded);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(c.flags, g_state.config.directXFlags) << c.value;
        // "12x" is read up to its first non-digit.
        EXPECT_EQ(12u, g_state.config.installTypes[0].size);
    }
}

// The tokenizer on its own: the value lies in a zero-filled buffer.
struct ListCase {
    const char* value;
    std::vector<std::string> items;
    // The disc number in force after each item, so it has as many entries as items.
    std::vector<int> discs;
};

class ReadListItemTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ReadListItemTest, SplitsItemsAndDiscPrefixes) {
    const ListCase& c = GetParam();
    char value[64] = {};
    strcpy(value, c.value);
    ListCursor cursor = {value, false, 0};
    std::vector<std::string> items;
    std::vector<int> discs;
    char item[kPathSize];
    while (readListItem(item, &cursor)) {
        items.push_back(item);
        discs.push_back(cursor.discNumber);
        ASSERT_LT(items.size(), 10u);
    }
    EXPECT_EQ(c.items, items);
    EXPECT_EQ(c.discs, discs);
    EXPECT_FALSE(readListItem(item, &cursor)); // exhausted stays exhausted
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadListItemTest,
    ::testing::Values(ListCase{"1:data,movie,2:voice,bgm", {"data", "movie", "voice", "bgm"}, {1, 1, 2, 2}},
                      ListCase{"data, movie", {"data", "movie"}, {0, 0}}, ListCase{"1: data", {" data"}, {1}},
                      ListCase{"data,,movie", {"data"}, {0}}, ListCase{"data, ,movie", {"data"}, {0}},
                      ListCase{"C:\\data", {"\\data"}, {0}}, ListCase{"x:a", {"a"}, {0}},
                      ListCase{"3:,b", {"", "b"}, {3, 3}}, ListCase{"a b ,c\r\nd", {"a b ", "c"}, {0, 0}},
                      ListCase{"", {}, {}}, ListCase{"   ", {}, {}}));

TEST(ReadListItemBounds, AValueThatFillsItsBufferEndsAfterItsLastItem) {
    // 19 bytes of value and the NUL: the tokenizer must stop at the NUL.
    char value[20] = {};
    memset(value, 'a', 19);
    value[9] = ',';
    ListCursor cursor = {value, false, 0};
    char item[kPathSize];
    ASSERT_TRUE(readListItem(item, &cursor));
    EXPECT_STREQ("aaaaaaaaa", item);
    ASSERT_TRUE(readListItem(item, &cursor));
    EXPECT_STREQ("aaaaaaaaa", item);
    EXPECT_FALSE(readListItem(item, &cursor));
    EXPECT_EQ(value + 19, cursor.position);
}

// Leading blanks and a sign are accepted, digits are read up to the first other character, and
// text without leading digits gives 0. Values out of range stop at the nearest limit: 4294967299
// becomes INT32_MAX and not 3.
TEST(IniNumbers, ConvertAsTheReadersDo) {
    EXPECT_EQ(42, parseInt32("  42abc"));
    EXPECT_EQ(-7, parseInt32("-7"));
    EXPECT_EQ(0, parseInt32("abc"));
    EXPECT_EQ(INT32_MAX, parseInt32("2147483647"));
    EXPECT_EQ(INT32_MAX, parseInt32("2147483648"));
    EXPECT_EQ(INT32_MAX, parseInt32("4294967299"));
    EXPECT_EQ(INT32_MAX, parseInt32("99999999999999999999"));
    EXPECT_EQ(INT32_MIN, parseInt32("-2147483648"));
    EXPECT_EQ(INT32_MIN, parseInt32("-2147483649"));
    EXPECT_EQ(INT32_MIN, parseInt32("-4294967297"));
    EXPECT_EQ(5000000000ull, parseUint64(" +5000000000"));
    EXPECT_EQ(UINT64_MAX, parseUint64("99999999999999999999999"));
    // A minus sign on an unsigned number wraps around instead of stopping at 0: -5 becomes 2^64 -
    // 5.
    EXPECT_EQ(0ull - 5ull, parseUint64("-5"));
    EXPECT_EQ(0ull, parseUint64("x1"));
}

} // namespace
