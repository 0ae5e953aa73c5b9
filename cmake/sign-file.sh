#!/bin/bash
# Signs a PE file in place with Authenticode (osslsigncode), SHA-256.
# Usage: sign-file.sh CERT.pem KEY.pem DESCRIPTION FILE
# The key's password comes from SETUP_SIGN_PASSWORD and reaches
# osslsigncode through a pipe, never through its command line. A failure
# fails the build step, whose output the build tool then removes or makes
# again, so that no unsigned file passes for a signed one.
set -uo pipefail
cert=$1 key=$2 description=$3 file=$4
signed=$file.signing
rm -f "$signed"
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
  rm -f "$signed" "$signed.log"
  echo "sign-file: $file could not be signed with $cert" >&2
  exit 1
fi
rm -f "$signed.log"
