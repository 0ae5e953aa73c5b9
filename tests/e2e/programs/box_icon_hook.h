// How the driver learns which icon a message box of the setup's shows. A
// message hook that the driver places on the box's thread for a moment
// (box_icon_hook.cpp) answers the request message sent to the box's icon
// control: it compares the control's icon with the system icons loaded in
// the box's own process, and leaves the answer in a property of the
// control, where the driver reads it.
#pragma once

namespace box_icon {

const char kRequestMessageName[] = "SetupTestBoxIconRequest";
const char kAnswerProperty[] = "SetupTestBoxIcon";
const char kHookName[] = "boxIconHook";

// The property's values; 0 is no answer.
enum Answer { kNone = 1, kError, kWarning, kQuestion, kInformation, kOther };

} // namespace box_icon
