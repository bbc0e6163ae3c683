#!/usr/bin/env bats
# The Debian package as dpkg would unpack it.

setup() {
    : "${DEB:?set DEB to the .deb under test}"
    dpkg-deb -x "$DEB" "$BATS_TEST_TMPDIR/root"
    root=$BATS_TEST_TMPDIR/root
}

@test "the package holds the program, its compressed manual, copyright and changelog" {
    [ "$(cd "$root" && find . -type f | sort)" = "$(printf '%s\n' ./usr/bin/swapdemo \
        ./usr/share/doc/swapdemo/README.md ./usr/share/doc/swapdemo/changelog.gz \
        ./usr/share/doc/swapdemo/copyright ./usr/share/man/man1/swapdemo.1.gz)" ]
    grep -q '^License: Expat' "$root/usr/share/doc/swapdemo/copyright"
    grep -q '^License: ATT' "$root/usr/share/doc/swapdemo/copyright"
    zcat "$root/usr/share/man/man1/swapdemo.1.gz" | grep -q '^\.SH EXIT STATUS'
}

@test "the packaged program is stripped, depends on the C library alone, and runs" {
    [ -z "$(readelf -S "$root/usr/bin/swapdemo" | grep -w .symtab)" ]
    dpkg-deb -f "$DEB" Depends | grep -Eqx 'libc6 \([^)]*\)'
    "$root/usr/bin/swapdemo" >"$BATS_TEST_TMPDIR/out"
    cmp "$BATS_TEST_TMPDIR/out" "$BATS_TEST_DIRNAME/listing.txt"
}
