#!/bin/bash
# Signs a PE file in place with Authenticode (osslsigncode), SHA-256.
# Usage: sign-file.sh CERT.pem KEY.pem DESCRIPTION FILE [SIGNED_FILES]
# The key's password comes from SETUP_SIGN_PASSWORD and reaches
# osslsigncode through a pipe, never through its command line; a key that
# needs one fails at once without it, rather than asking on the terminal.
# A failure removes FILE and every file listed in SIGNED_FILES (the other
# files this build signs), so that no unsigned file passes for a signed
# one, also one that an earlier unsigned build left.
set -uo pipefail
cert=$1 key=$2 description=$3 file=$4 together=${5:-}
signed=$file.signing
rm -f "$signed"
failed() {
  rm -f "$signed" "$signed.log" "$file"
  if [ -n "$together" ] && [ -f "$together" ]; then
    while IFS= read -r other; do [ -z "$other" ] || rm -f "$other"; done <"$together"
  fi
  echo "sign-file: $file could not be signed with $cert: $1" >&2
  exit 1
}
if [ -z "${SETUP_SIGN_PASSWORD:-}" ] && grep -q ENCRYPTED "$key" 2>/dev/null; then
  failed "the key $key needs its password in the environment variable SETUP_SIGN_PASSWORD"
fi
sign() {
  if [ -n "${SETUP_SIGN_PASSWORD:-}" ]; then
    osslsigncode sign -certs "$cert" -key "$key" -readpass <(printf '%s' "$SETUP_SIGN_PASSWORD") \
      -h sha256 -n "$description" -in "$file" -out "$signed"
  else
    osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n "$description" -in "$file" -out "$signed" </dev/null
  fi
}
if ! sign >"$signed.log" 2>&1 || ! mv -f "$signed" "$file"; then
  cat "$signed.log" >&2
  failed "see above"
fi
rm -f "$signed.log"
