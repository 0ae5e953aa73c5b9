#!/bin/bash
# Makes the game definition binary setup.dll of an edition: the DLL whose
# resource __GDF_XML (type DATA) holds the game's definition document, from
# which Game Explorer registers the game under its title. The game's files
# carry it in the folder that becomes the installation folder.
#
# Usage: scripts/make-game-definition.sh --title TITLE --out FILE [options]
#   --title TITLE          the game's name as Game Explorer shows it (UTF-8);
#                          the edition's GameTitle
#   --out FILE             where the DLL goes (normally .../setup.dll)
#   --id GUID              the game's id; default: derived from the title,
#                          so that one title always gets the same id
#   --version A.B.C.D      default 1.0.0.0
#   --description TEXT     default: the title
#   --release-date YYYY-MM-DD
#   --genre TEXT
#   --developer NAME
#   --developer-url URL
#   --sign-cert CERT.pem --sign-key KEY.pem
#                          sign it (Authenticode, osslsigncode); the key's
#                          password comes from SETUP_SIGN_PASSWORD
#   --help                 this text
# Exit code 0 when the DLL was made, 1 when it could not be, 2 for a wrong
# command line.
set -euo pipefail
# A CDPATH of the caller's would send cd to some other folder of the name.
unset CDPATH
root=$(cd -- "$(dirname "$0")/.." && pwd)
print_usage() {
  echo "usage: $0 --title TITLE --out FILE [--id GUID] [--version A.B.C.D] [--description TEXT]"
  echo "       [--release-date YYYY-MM-DD] [--genre TEXT] [--developer NAME] [--developer-url URL]"
  echo "       [--sign-cert CERT.pem --sign-key KEY.pem]"
}
usage() { print_usage >&2; exit 2; }
fields=() out= title_given=no
while [ $# -gt 0 ]; do
  case $1 in --help | -h) print_usage; exit 0 ;; esac
  [ $# -ge 2 ] || usage
  case $1 in
    --title) fields+=("-DGAME_TITLE=$2"); title_given=yes ;;
    --id) fields+=("-DGAME_ID=$2") ;;
    --version) fields+=("-DGAME_VERSION=$2") ;;
    --description) fields+=("-DGAME_DESCRIPTION=$2") ;;
    --release-date) fields+=("-DGAME_RELEASE_DATE=$2") ;;
    --genre) fields+=("-DGAME_GENRE=$2") ;;
    --developer) fields+=("-DGAME_DEVELOPER=$2") ;;
    --developer-url) fields+=("-DGAME_DEVELOPER_URL=$2") ;;
    --sign-cert) fields+=("-DSETUP_SIGN_CERT=$(realpath "$2")") ;;
    --sign-key) fields+=("-DSETUP_SIGN_KEY=$(realpath "$2")") ;;
    --out) out=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ $title_given = yes ] && [ -n "$out" ] || usage

work=$(mktemp -d "${TMPDIR:-/tmp}/game-definition.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Making the game definition in $work ..."
if ! cmake -S "$root/res/game-definition" -B "$work" -DCMAKE_BUILD_TYPE=Release "${fields[@]}" >"$work/configure.log" 2>&1; then
  # The message of the configuration's error, without CMake's call stack.
  awk '/^CMake Error/ { keep = 1; next } keep && /^(Call Stack|$)/ { exit } keep' "$work/configure.log" >&2
  echo "make-game-definition: the definition could not be made (see above)" >&2
  exit 1
fi
if ! cmake --build "$work" >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "make-game-definition: the definition could not be built" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$work/setup.dll" "$out"
echo "$out: $(sed -n 's/^-- Game id: //p' "$work/configure.log")"
