/*
 * Checks the parsing of the setup program's command line and the texts of its errors. Each row of
 * the table gives a command line, the result expected from parseCommandLine and the two options as
 * they must stand afterwards; one parameterized test runs once for each row.
 */
#include "app/app.h"

#include <gtest/gtest.h>

namespace {

// The two flags are checked after an error as well, since options read before the faulty place
// keep their effect.
struct CommandLineCase {
    const char* text;
    CommandLineResult result;
    bool autoAdvance;
    bool selfDelete;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ParsesOptionsAndStopsAtTheFirstError) {
    const CommandLineCase& c = GetParam();
    // Cleared first, so a flag found set was set by the parser.
    CommandLineOptions options = {};
    EXPECT_EQ(c.result, parseCommandLine(c.text, &options)) << c.text;
    EXPECT_EQ(c.autoAdvance, options.autoAdvance) << c.text;
    EXPECT_EQ(c.selfDelete, options.selfDelete) << c.text;
}

// Options need no blank between them, and their letters count in either case. In "/ab" the /a is
// taken and the b, which no slash introduces, is the unexpected character, so autoAdvance is true
// beside the error. A slash with nothing after it is an unknown option, while /d without a quoted
// text has an error of its own and leaves selfDelete false.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest,
                         ::testing::Values(CommandLineCase{"", kCommandLineOk, false, false},
                                           CommandLineCase{"/a", kCommandLineOk, true, false},
                                           CommandLineCase{"/A", kCommandLineOk, true, false},
                                           CommandLineCase{"\"/a\"", kCommandLineOk, true, false},
                                           CommandLineCase{"\t/a", kCommandLineOk, true, false},
                                           CommandLineCase{"/a/d\"\"", kCommandLineOk, true, true},
                                           CommandLineCase{"/d\"C:\\Temp\\SETUP.EXE\"", kCommandLineOk, false, true},
                                           CommandLineCase{"/D\"x\" /a", kCommandLineOk, true, true},
                                           // An unterminated quoted text stops at the end and counts as given.
                                           CommandLineCase{"/d\"C:\\Temp", kCommandLineOk, false, true},
                                           CommandLineCase{"/ab", kCommandLineUnexpectedCharacter, true, false},
                                           CommandLineCase{"-a", kCommandLineUnexpectedCharacter, false, false},
                                           CommandLineCase{"表", kCommandLineUnexpectedCharacter, false, false},
                                           CommandLineCase{"/x", kCommandLineUnknownOption, false, false},
                                           CommandLineCase{"/a /", kCommandLineUnknownOption, true, false},
                                           CommandLineCase{"/d", kCommandLineBadSelfDelete, false, false},
                                           CommandLineCase{"/dx", kCommandLineBadSelfDelete, false, false},
                                           // The self-removal already asked for stays in force after a later error.
                                           CommandLineCase{"/d\"\" /x", kCommandLineUnknownOption, false, true}));

// The comparison is of bytes, so these literals must be compiled in the same encoding as the
// program's own texts.
TEST(CommandLineErrors, EachErrorHasItsMessage) {
    EXPECT_STREQ("コマンドラインオプションエラー(1)", commandLineErrorText(kCommandLineUnexpectedCharacter));
    EXPECT_STREQ("コマンドラインオプションエラー(2)", commandLineErrorText(kCommandLineUnknownOption));
    EXPECT_STREQ("コマンドラインオプションエラー(/d)", commandLineErrorText(kCommandLineBadSelfDelete));
}

} // namespace
