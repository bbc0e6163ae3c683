#!/usr/bin/env bats
# The program's own process entry beside libf2c's main(), on one main program:
# the same start-up and the same messages, but a fatal signal ends the run by
# that signal, a signal ignored at start-up stays ignored, and nothing cuts
# the files behind the standard streams.

setup() {
    : "${LIBF2C_ENTRY:?}" "${OWN_ENTRY:?}"
    ulimit -c 0 # the fatal signals may leave a core; none is wanted here
    out=$BATS_TEST_TMPDIR/out
    err=$BATS_TEST_TMPDIR/err
}

# Under an emulator, qemu-user's own line on stderr for a signal that ends
# the program is left out.
drop_emulator_lines() {
    [ -z "${EMULATOR:-}" ] || sed -i '/^qemu: uncaught target signal /d' "$err"
}

# Status, stdout and stderr of one run, as one text.
outcome() {
    local status=0
    "$@" >"$out" 2>"$err" || status=$?
    drop_emulator_lines
    printf 'status %s\nstdout %s\nstderr %s\n' "$status" "$(cat "$out")" "$(cat "$err")"
}

@test "arguments reach libf2c's argument routines" {
    for args in "" "0|two words|x"; do
        IFS='|' read -ra argv <<<"$args"
        [ "$(outcome "$LIBF2C_ENTRY" "${argv[@]}")" = "$(outcome "$OWN_ENTRY" "${argv[@]}")" ]
    done
    [ "$(outcome "$OWN_ENTRY" 0 "two words" x)" = $'status 0\nstdout 3 [0              ]\nstderr ' ]
}

@test "a fatal signal: libf2c's message, then death by that signal" {
    for signal in INT QUIT TRAP ABRT FPE TERM; do
        number=$(kill -l "$signal")
        outcome env --default-signal="$signal" "$LIBF2C_ENTRY" "$number" >/dev/null
        theirs=$(cat "$err")
        [ "$(outcome env --default-signal="$signal" "$OWN_ENTRY" "$number")" = \
            "$(printf 'status %s\nstdout 1 [%-15s]\nstderr %s' $((128 + number)) "$number" "$theirs")" ] ||
            { echo "$signal: $(outcome "$OWN_ENTRY" "$number")"; return 1; }
    done
    [ "$theirs" = Killed ]
}

@test "a signal ignored at start-up stays ignored" {
    for signal in INT QUIT TRAP ABRT FPE TERM; do
        [ "$(outcome env --ignore-signal="$signal" "$OWN_ENTRY" "$(kill -l "$signal")")" = \
            "$(printf 'status 0\nstdout 1 [%-15s]\nstderr ' "$(kill -l "$signal")")" ] ||
            { echo "$signal: $(outcome env --ignore-signal="$signal" "$OWN_ENTRY" "$(kill -l "$signal")")"; return 1; }
    done
}

@test "a fatal error of libf2c: its report, the output before it, the files behind the streams kept, then abort" {
    outcome "$LIBF2C_ENTRY" io >/dev/null
    report=$(cat "$err")
    [[ $report == *"error in format"* ]]
    old=$(printf 'old line %03d\n' {1..100})
    printf '%s\n' "$old" >"$out"
    printf '%s\n' "$old" >"$err"
    status=0
    "$OWN_ENTRY" io 1<>"$out" 2>>"$err" || status=$?
    drop_emulator_lines
    [ "$status" -eq 134 ]
    [ "$(cat "$out")" = "$(printf '1 [io             ]\n%s' "${old:20}")" ]
    [ "$(cat "$err")" = "$(printf '%s\n%s' "$old" "$report")" ]
}
