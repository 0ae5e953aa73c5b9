#!/bin/bash
# Makes a Wine prefix that test runs copy, with the drive letters D:, E: and
# F: as CD drives whose folders lie next to the prefix copy (../discs/d and
# so on), so that each copy gets drives of its own. The kind of machine:
#   ja32    32-bit, Japanese locale (code page 932): the default
#   win64   64-bit, Japanese locale: the 32-bit setup runs under WOW64
#   cp1252  32-bit, English locale (system code page 1252)
# The locale its programs are run in is kept in the prefix's file
# test-locale, which wine-run.sh and the trials read.
# Usage: make-template-prefix.sh PREFIX [ja32|win64|cp1252]
set -eu
tool=make-template-prefix.sh
# shellcheck source=scripts/lib/wine.sh
. "$(dirname "$0")/wine.sh"
prefix=$1
kind=${2:-ja32}
case $kind in
  ja32) arch=win32 locale=$wine_default_locale ;;
  win64) arch=win64 locale=$wine_default_locale ;;
  cp1252) arch=win32 locale=en_US.UTF-8 ;;
  *) echo "$tool: unknown kind $kind" >&2; exit 2 ;;
esac
rm -rf "$prefix" "$prefix.tmp"
mkdir -p "$(dirname "$prefix")"
wine_environment "$prefix.tmp" "$locale"
# The prefix is made for the kind's architecture; no network here: keep
# wineboot from offering to download Gecko either.
export WINEARCH=$arch WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wineboot -i >/dev/null 2>&1
# Machine keys below Software: in a 64-bit prefix they are added to both
# registry views, the 32-bit one that a 32-bit program such as the setup
# reads, and the 64-bit one that Wine's own 64-bit services read (a CD
# drive known to the 32-bit view alone is no CD drive to the setup; checked).
views=("")
[ "$arch" = win64 ] && views=(/reg:32 /reg:64)
machine_key() {
  for view in "${views[@]}"; do
    # shellcheck disable=SC2086 # an empty view is no argument
    wine reg add "$@" $view >/dev/null 2>&1
  done
}
for letter in d e f; do
  ln -sfn "../../discs/$letter" "$WINEPREFIX/dosdevices/$letter:"
  machine_key 'HKLM\Software\Wine\Drives' /v "$letter:" /d cdrom /f
done
# Game Explorer reads a game's definition document from the game's binary
# through the res: protocol, which mshtml serves. Its protocol handler is
# registered by mshtml's own registration, which the override above skips
# (that registration would go on to look for Gecko), so it is added here.
res_protocol='{3050F3BC-98B5-11CF-BB82-00AA00BDCE0B}'
machine_key 'HKCR\PROTOCOLS\Handler\res' /v CLSID /d "$res_protocol" /f
machine_key "HKCR\\CLSID\\$res_protocol\\InprocServer32" /ve /d "C:\\windows\\system32\\mshtml.dll" /f
machine_key "HKCR\\CLSID\\$res_protocol\\InprocServer32" /v ThreadingModel /d Apartment /f
# A crashing program must fail its test, not wait in a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# There is no window manager on the test displays. Windows Wine lets a
# window manager handle wait up to two seconds for it whenever one closes,
# so every dialog and message box would take that long to go away.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
echo "$locale" >"$WINEPREFIX/test-locale"
mv "$WINEPREFIX" "$prefix"
