#!/usr/bin/env bats
# The program's own process entry against libf2c's, on one main program.

setup() {
    : "${LIBF2C_ENTRY:?}" "${OWN_ENTRY:?}"
    ulimit -c 0 # the fatal signals abort for a core; none is wanted here
}

# Status, stdout and stderr of one run, as one text.
outcome() {
    local status=0
    "$@" >"$BATS_TEST_TMPDIR/out" 2>"$BATS_TEST_TMPDIR/err" || status=$?
    printf 'status %s\nstdout %s\nstderr %s\n' "$status" "$(cat "$BATS_TEST_TMPDIR/out")" "$(cat "$BATS_TEST_TMPDIR/err")"
}

same_outcome() { # ARGS...: both entries run the probe with ARGS alike
    local theirs ours
    theirs=$(outcome "${wrap[@]}" "$LIBF2C_ENTRY" "$@")
    ours=$(outcome "${wrap[@]}" "$OWN_ENTRY" "$@")
    [ "$theirs" = "$ours" ] || { printf 'libf2c:\n%s\nours:\n%s\n' "$theirs" "$ours"; return 1; }
}

@test "arguments reach libf2c's argument routines" {
    wrap=()
    same_outcome
    same_outcome 0 "two words" x
    [ "$(outcome "$OWN_ENTRY" 0 "two words" x)" = $'status 0\nstdout 3 [0              ]\nstderr ' ]
}

@test "fatal signals are reported and end the run as libf2c does" {
    wrap=()
    for signal in 2 3 5 6 8 15; do same_outcome "$signal"; done
    [ "$(outcome "$OWN_ENTRY" 15)" = $'status 1\nstdout 1 [15             ]\nstderr Killed' ]
}

@test "SIGINT and SIGQUIT stay ignored when started ignored" {
    wrap=(env --ignore-signal=INT,QUIT)
    same_outcome 2
    same_outcome 3
    [ "$(outcome "${wrap[@]}" "$OWN_ENTRY" 2)" = $'status 0\nstdout 1 [2              ]\nstderr ' ]
}
