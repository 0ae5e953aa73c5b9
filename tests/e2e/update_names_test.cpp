// Corrected files named in Japanese. The build takes the update folder's
// names as this machine writes them (UTF-8) and keeps them in the archive
// in code page 932, in which the setup looks for them: ソ and 表, whose
// second byte is 0x5C, included. An archive that holds a name in other
// bytes is told apart by the checker.
#include "check_runner.h"
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

TEST(EmbeddedUpdateNames, CorrectedFilesNamedWithSoAndHyouAreWrittenUnderTheirNames) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(putSetupOnDisc(JAPANESE_NAMES_EDITION_PATH));
    CheckResult check = runChecker("--setup \"" + windowsPathOf(JAPANESE_NAMES_EDITION_PATH) + "\" D:\\");
    EXPECT_EQ(0, check.exitCode) << check.output;
    EXPECT_NE(std::string::npos, check.output.find("  type 0: 表ソ.DAT → DATA\\表ソ.DAT (")) << check.output;

    SetupProcess setup;
    SetupStart start;
    start.program = windowsPathOf(JAPANESE_NAMES_EDITION_PATH);
    start.arguments = "/a";
    ASSERT_TRUE(startSetup(setup, start));
    EXPECT_EQ(1, waitForExit(setup));
    const struct {
        const char* path;
        const char* bytes;
    } written[] = {{"ソ表.TXT", "corrected: so and hyou\r\n"}, {"DATA\\表ソ.DAT", "corrected data\r\n"}};
    for (const auto& file : written) {
        std::string bytes;
        EXPECT_TRUE(readFileBytes(joinWindowsPath(defaultInstallDir(), file.path), bytes)) << file.path;
        EXPECT_EQ(file.bytes, bytes) << file.path;
    }
}

// The member that UPDATE.INI names is in the archive, with its name in
// UTF-8 bytes: the checker names the mismatch rather than a missing member.
TEST(EmbeddedUpdateNames, TheCheckerNamesAMemberNameInOtherBytes) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(putSetupOnDisc(UTF8_NAMES_EDITION_PATH));
    CheckResult check = runChecker("--setup \"" + windowsPathOf(UTF8_NAMES_EDITION_PATH) + "\" D:\\");
    EXPECT_EQ(1, check.exitCode) << check.output;
    EXPECT_NE(std::string::npos,
              check.output.find("FAULT: UPDATE.INI names the member \"ソ表.TXT\", which the archive holds with its "
                                "name in UTF-8 bytes, not in code page 932"))
        << check.output;
    EXPECT_EQ(std::string::npos, check.output.find("which the archive does not give")) << check.output;
    EXPECT_EQ(1, countOf(check.output, "FAULT:")) << check.output;
}

} // namespace
