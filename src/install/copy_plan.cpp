#include "install/copy_plan.h"

#include "common/common.h"
#include "install/embedded_update.h"
#include "install/install.h"

#include <string.h>

CopyPlanOutcome planItemCopy(const InstallFileItem& item, bool first, const char* sourceRoot, const char* installDir,
                             bool installDirExists, CopyPlanItem* plan) {
    memset(plan, 0, sizeof *plan);
    plan->item = &item;
    if (!composeCopyPathsFrom(sourceRoot, item.path, installDir, plan->source, plan->destination, &plan->isFolder) ||
        !copyPath(plan->shellSource, plan->source))
        return kCopyPlanTooLong;
    if (!plan->isFolder) {
        if (!copyText(plan->landed, plan->destination) || !copyText(plan->landedRelative, item.path))
            return kCopyPlanTooLong;
        return kCopyPlanned;
    }
    if (!copyText(plan->landed, installDir)) return kCopyPlanTooLong;
    // The first folder fills installDir: as the shell makes it when
    // installDir does not exist yet, or with its contents copied into it
    // where installDir is there already (a run ended halfway, the user's
    // own folder), so that the layout is that of a fresh installation.
    plan->fillsInstallDir = first && installDirExists;
    if (plan->fillsInstallDir) return joinPath(plan->shellSource, "*") ? kCopyPlanned : kCopyPlanTooLong;
    if (!installDirExists) return kCopyPlanned;
    const char* name = item.path + memberNameOffset(item.path);
    if (name[0] == '\0') return kCopyPlanNoFolderName;
    if (!joinPath(plan->landed, name) || !copyText(plan->landedRelative, name)) return kCopyPlanTooLong;
    return kCopyPlanned;
}

const char* itemLandingName(const char* itemPath, bool first, bool isFolder) {
    if (!isFolder) return itemPath;
    if (first) return "";
    return itemPath + memberNameOffset(itemPath);
}
