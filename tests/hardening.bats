#!/usr/bin/env bats
# The program's ELF headers show the hardening it was linked with.

@test "linked hardened: PIE, BIND_NOW, GNU_RELRO, non-executable stack" {
    : "${SWAPDEMO:?set SWAPDEMO to the program under test}"
    headers=$(readelf -W --file-header --program-headers --dynamic "$SWAPDEMO")
    missing=()
    grep -Eq 'Type: +DYN' <<<"$headers" && grep -Eq 'FLAGS_1.* PIE' <<<"$headers" || missing+=(PIE)
    grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$headers" || missing+=(BIND_NOW)
    grep -q GNU_RELRO <<<"$headers" || missing+=(GNU_RELRO)
    [ "$(awk '$1 == "GNU_STACK" { print $7 }' <<<"$headers")" = RW ] || missing+=("non-executable stack")
    [ ${#missing[@]} -eq 0 ] || { echo "missing: ${missing[*]}"; return 1; }
}
