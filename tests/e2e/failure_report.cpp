// The driver's own failures (a setup that never ends, a window that does
// not answer) fail the running test.
#include "driver/driver.h"

#include <gtest/gtest.h>

namespace e2e {

void reportDriverFailure(const std::string& what) {
    ADD_FAILURE() << what;
}

} // namespace e2e
