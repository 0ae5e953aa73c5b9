// Runs the disc checker as an engineer does, in the test's prefix with the
// disc in drive D:, and reads its report.
#pragma once

#include <string>

namespace e2e {

struct CheckResult {
    int exitCode = -1;
    std::string output; // code page 932, as the texts compared with it
};

// CHECKDISC.EXE with the arguments after its name.
CheckResult runChecker(const std::string& arguments);

int countOf(const std::string& text, const std::string& part);

// Puts the edition (a build path) onto drive D:'s disc as its SETUP.EXE, so
// that the disc carries the setup the checker is given with --setup.
bool putSetupOnDisc(const std::string& edition);

} // namespace e2e
