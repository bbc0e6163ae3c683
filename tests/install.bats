#!/usr/bin/env bats
# What cmake --install leaves, and the manual it installs.

setup() {
    : "${BUILD_DIR:?set BUILD_DIR to a configured and built tree}"
}

@test "cmake --install gives the program, its manual and its docs; the program runs" {
    DESTDIR=$BATS_TEST_TMPDIR cmake --install "$BUILD_DIR" --prefix /usr >/dev/null
    root=$BATS_TEST_TMPDIR/usr
    [ "$(cd "$root" && find . -type f | sort)" = "$(printf '%s\n' ./bin/swapdemo \
        ./share/doc/swapdemo/LICENSE ./share/doc/swapdemo/README.md ./share/man/man1/swapdemo.1)" ]
    ${EMULATOR:-} "$root/bin/swapdemo" >"$BATS_TEST_TMPDIR/out" # EMULATOR: a command, split into words
    cmp "$BATS_TEST_TMPDIR/out" "$BATS_TEST_DIRNAME/listing.txt"
}

@test "under umask 077: the directories it makes are 0755, the files 0644 and 0755" {
    mkdir -m 700 "$BATS_TEST_TMPDIR/private"
    (umask 077 && cmake --install "$BUILD_DIR" --prefix "$BATS_TEST_TMPDIR/private/prefix") >/dev/null
    odd=$(cd "$BATS_TEST_TMPDIR/private" && find prefix -printf '%m %y %p\n' |
        grep -Ev '^(755 d .*|644 f .*|755 f prefix/bin/swapdemo)$') || true
    [ -z "$odd" ] || { echo "$odd"; return 1; }
    [ "$(stat -c %a "$BATS_TEST_TMPDIR/private")" = 700 ] # what was there stays as it was
}

@test "the manual renders without warnings" {
    man --warnings -l "$BUILD_DIR/swapdemo.1" >"$BATS_TEST_TMPDIR/page" 2>"$BATS_TEST_TMPDIR/warnings"
    [ ! -s "$BATS_TEST_TMPDIR/warnings" ] || { cat "$BATS_TEST_TMPDIR/warnings"; return 1; }
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
        grep -qx "$section" "$BATS_TEST_TMPDIR/page"
    done
}
