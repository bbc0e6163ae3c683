#!/usr/bin/env bats
# The program's own process entry beside libf2c's main(), on one main program:
# the same start-up and the same messages, but a fatal signal ends the run by
# that signal, a signal ignored at start-up stays ignored, and nothing cuts
# the files behind the standard streams.

setup() {
    : "${LIBF2C_ENTRY:?}" "${OWN_ENTRY:?}"
    ulimit -S -c 0 # no core from the fatal signals but where a test asks for one
    out=$BATS_TEST_TMPDIR/out
    err=$BATS_TEST_TMPDIR/err
}

# Under an emulator, qemu-user's own line on stderr for a signal that ends
# the program is left out.
drop_emulator_lines() {
    [ -z "${EMULATOR:-}" ] || sed -i '/^qemu: uncaught target signal /d' "$err"
}

# Status, stdout and stderr of one run, as one text; stderr as cat -A shows
# it, so that each line's end counts.
outcome() {
    local status=0
    "$@" >"$out" 2>"$err" || status=$?
    drop_emulator_lines
    printf 'status %s\nstdout %s\nstderr %s\n' "$status" "$(cat "$out")" "$(cat -A "$err")"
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
        theirs=$(cat -A "$err")
        [ "$(outcome env --default-signal="$signal" "$OWN_ENTRY" "$number")" = \
            "$(printf 'status %s\nstdout 1 [%-15s]\nstderr %s' $((128 + number)) "$number" "$theirs")" ] ||
            { echo "$signal: $(outcome "$OWN_ENTRY" "$number")"; return 1; }
    done
    [ "$theirs" = 'Killed$' ]
}

@test "a signal ignored or blocked at start-up stays so: raised, it changes nothing" {
    for signal in INT QUIT TRAP ABRT FPE TERM; do
        for state in ignore block; do
            number=$(kill -l "$signal")
            got=$(outcome env --"$state"-signal="$signal" "$OWN_ENTRY" "$number")
            [ "$got" = "$(printf 'status 0\nstdout 1 [%-15s]\nstderr ' "$number")" ] || { echo "$state $signal: $got"; return 1; }
        done
    done
}

# Sets $ended to how COMMAND ended, from its wait status: "exit N", or
# "signal N", and " core" where it left one. The command's own redirections
# apply to perl too: the finding goes through a file.
ending() { # COMMAND...
    ENDING=$BATS_TEST_TMPDIR/ending perl -e 'system @ARGV; my $s = $?;
        open my $f, ">", $ENV{ENDING} or die "$ENV{ENDING}: $!";
        print $f $s & 127 ? "signal " . ($s & 127) . ($s & 128 ? " core" : "") : "exit " . ($s >> 8)' -- "$@"
    ended=$(cat "$BATS_TEST_TMPDIR/ending")
}

# Raises the core limit as far as it goes, in the test's own directory, and
# says whether a death there leaves a core; where not, $no_core says why.
# Under an emulator, qemu-user writes the core of the program that it runs
# itself, and none of its own.
allow_cores() {
    cd "$BATS_TEST_TMPDIR"
    ulimit -S -c "$(ulimit -H -c)"
    no_core="qemu-user writes the core of the program that it runs itself"
    [ -z "${EMULATOR:-}" ] || return 1
    no_core="core files are limited to 0 bytes here"
    [ "$(ulimit -c)" != 0 ] || return 1
    no_core="this machine writes no core (core_pattern $(cat /proc/sys/kernel/core_pattern))"
    ending sh -c 'kill -QUIT $$' 2>/dev/null
    [[ $ended == *core ]]
}

@test "a fatal signal whose default leaves a core leaves one" {
    allow_cores || skip "$no_core"
    for row in QUIT:yes ABRT:yes FPE:yes TRAP:yes TERM:no INT:no; do
        signal=${row%:*} want=${row#*:} got=no
        ending env --default-signal="$signal" "$OWN_ENTRY" "$(kill -l "$signal")" >/dev/null 2>&1
        [[ $ended != *core ]] || got=yes
        [ "$got" = "$want" ] || { echo "SIG$signal: core $got"; return 1; }
    done
}

@test "libf2c's end of a run without a core: the message, the output before it, status 1" {
    [ "$(outcome "$OWN_ENTRY" die)" = "$(outcome "$LIBF2C_ENTRY" die)" ]
    [ "$(outcome "$OWN_ENTRY" die)" = $'status 1\nstdout 1 [die            ]\nstderr probe error$' ]
}

@test "a fatal error of libf2c: its report, the output before it, the files behind the streams kept, then abort" {
    outcome "$LIBF2C_ENTRY" io >/dev/null
    cp "$err" "$BATS_TEST_TMPDIR/report"
    grep -q "error in format" "$BATS_TEST_TMPDIR/report"
    old=$(printf 'old line %03d\n' {1..100})
    # The death by SIGABRT, with a core where one can be left, holds even
    # where the parent blocked it, as abort() gives.
    want="signal $(kill -l ABRT)" core=checked
    if allow_cores; then want+=" core"; else core= && echo "# $no_core: the core is not checked" >&3; fi
    for block in "" --block-signal=ABRT; do
        printf '%s\n' "$old" >"$out"
        printf '%s\n' "$old" >"$err"
        ending env $block "$OWN_ENTRY" io 1<>"$out" 2>>"$err"
        drop_emulator_lines
        [ -n "$core" ] || ended=${ended% core}
        [ "$ended" = "$want" ] || { echo "${block:-unblocked}: $ended"; return 1; }
        [ "$(cat "$out")" = "$(printf '1 [io             ]\n%s' "${old:20}")" ]
        cat <(printf '%s\n' "$old") "$BATS_TEST_TMPDIR/report" | cmp - "$err"
    done
}
