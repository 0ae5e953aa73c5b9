#!/bin/bash
# Makes the Wine prefix that every test run copies: 32-bit, Japanese locale,
# with the drive letters D:, E: and F: as CD drives whose folders lie next
# to the prefix copy (../discs/d and so on), so that each copy gets drives
# of its own.
set -eu
prefix=$1
rm -rf "$prefix" "$prefix.tmp"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$prefix.tmp WINEARCH=win32 WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# No network here: keep wineboot from offering to download Mono and Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wineboot -i >/dev/null 2>&1
for letter in d e f; do
  ln -sfn "../../discs/$letter" "$WINEPREFIX/dosdevices/$letter:"
  wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d cdrom /f >/dev/null 2>&1
done
# Game Explorer reads a game's definition document from the game's binary
# through the res: protocol, which mshtml serves. Its protocol handler is
# registered by mshtml's own registration, which the override above skips
# (that registration would go on to look for Gecko), so it is added here.
res_protocol='{3050F3BC-98B5-11CF-BB82-00AA00BDCE0B}'
wine reg add 'HKCR\PROTOCOLS\Handler\res' /v CLSID /d "$res_protocol" /f >/dev/null 2>&1
wine reg add "HKCR\\CLSID\\$res_protocol\\InprocServer32" /ve /d "C:\\windows\\system32\\mshtml.dll" /f >/dev/null 2>&1
wine reg add "HKCR\\CLSID\\$res_protocol\\InprocServer32" /v ThreadingModel /d Apartment /f >/dev/null 2>&1
# A crashing program must fail its test, not wait in a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# There is no window manager on the test displays. Windows Wine lets a
# window manager handle wait up to two seconds for it whenever one closes,
# so every dialog and message box would take that long to go away.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
mv "$WINEPREFIX" "$prefix"
