#include "app/app.h"

#include "common/texts.h"

CommandLineResult parseCommandLine(const char* text, CommandLineOptions* options) {
    const char* p = text;
    while (*p != '\0') {
        char c = *p;
        // Quotes are skipped like blanks, which also consumes the closing quote where /d"..."
        // leaves off.
        if (c == '\t' || c == ' ' || c == '"') {
            ++p;
            continue;
        }
        if (c != '/') return kCommandLineUnexpectedCharacter;
        char letter = p[1];
        if (letter == 'a' || letter == 'A') {
            options->autoAdvance = true;
            p += 2;
        } else if (letter == 'd' || letter == 'D') {
            // Read only after p[1] proved to be a letter, so this never passes the terminator.
            if (p[2] != '"') return kCommandLineBadSelfDelete;
            options->selfDelete = true;
            // The quoted text is not used; scanning goes on at the closing
            // quote, or stops at the end when there is none.
            p += 3;
            while (*p != '\0' && *p != '"') ++p;
        } else {
            return kCommandLineUnknownOption;
        }
    }
    return kCommandLineOk;
}

const char* commandLineErrorText(CommandLineResult result) {
    switch (result) {
    case kCommandLineUnexpectedCharacter: return kCommandLineCharacterError;
    case kCommandLineUnknownOption: return kCommandLineOptionError;
    case kCommandLineBadSelfDelete: return kCommandLineSelfDeleteError;
    case kCommandLineOk: break;
    }
    return "";
}
