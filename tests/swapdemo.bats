#!/usr/bin/env bats
# swapdemo as a user runs it: the bytes it writes, its status, its diagnostics.

setup() {
    : "${SWAPDEMO:?set SWAPDEMO to the program under test}"
    out=$BATS_TEST_TMPDIR/out
    err=$BATS_TEST_TMPDIR/err
}

# The command prints exactly the listing, nothing on stderr, and exits 0.
expect_listing() {
    status=0
    "$@" >"$out" 2>"$err" || status=$?
    cmp "$out" "$BATS_TEST_DIRNAME/listing.txt" || { echo "stdout: $(cat -A "$out")"; return 1; }
    [ ! -s "$err" ] || { echo "stderr: $(cat "$err")"; return 1; }
    [ "$status" -eq 0 ] || { echo "status $status"; return 1; }
}

# The command, its stdout redirected by the caller, fails with the diagnostic.
expect_write_error() { # REASON COMMAND...
    local reason=$1
    shift
    status=0
    "$@" 2>"$err" || status=$?
    # Its stdout is the caller's, so the findings go to stderr.
    [ "$status" -eq 1 ] || { echo "status $status" >&2; return 1; }
    [ "$(cat "$err")" = "swapdemo: write error: $reason" ] || { echo "stderr: $(cat "$err")" >&2; return 1; }
    [ "$(wc -l <"$err")" -eq 1 ]
}

# Each way to make the writes fail, with the command's stdout fully buffered
# or, through a prefix such as `stdbuf -oL`, buffered another way.
expect_write_errors() { # [PREFIX...]
    expect_write_error "No space left on device" "$@" "$SWAPDEMO" >/dev/full
    expect_write_error "Bad file descriptor" "$@" "$SWAPDEMO" >&-
    open_pipe_without_reader
    # SIGPIPE ignored: the write fails with EPIPE.
    expect_write_error "Broken pipe" env --ignore-signal=PIPE "$@" "$SWAPDEMO" >&8
    exec 8>&-
}

# Leaves fd 8 the write end of a pipe (a FIFO) whose reader has gone.
open_pipe_without_reader() {
    rm -f "$BATS_TEST_TMPDIR/fifo"
    mkfifo "$BATS_TEST_TMPDIR/fifo"
    exec 7<>"$BATS_TEST_TMPDIR/fifo" 8>"$BATS_TEST_TMPDIR/fifo"
    exec 7<&-
}

@test "prints the four lines, nothing on stderr, and exits 0" {
    expect_listing "$SWAPDEMO"
}

@test "on a terminal: the same four lines" {
    # On a pseudo-terminal the lines end in CR LF, and stderr would show too.
    status=0
    script -qec "$(printf %q "$SWAPDEMO")" /dev/null </dev/null >"$out" 2>"$err" || status=$?
    [ "$status" -eq 0 ] && [ ! -s "$err" ] || { echo "status $status: $(cat "$err")"; return 1; }
    tr -d '\r' <"$out" | cmp - "$BATS_TEST_DIRNAME/listing.txt" || { echo "terminal: $(cat -A "$out")"; return 1; }
}

@test "arguments change nothing" {
    expect_listing "$SWAPDEMO" -h
    expect_listing "$SWAPDEMO" --help --version
    expect_listing "$SWAPDEMO" "" "two words" $'a\nnewline' '%s%n' -- -
    expect_listing "$SWAPDEMO" $(seq 1 5000)
}

@test "standard input is never read: closed, empty, or never delivering" {
    expect_listing "$SWAPDEMO" <&-
    expect_listing "$SWAPDEMO" </dev/null
    mkfifo "$BATS_TEST_TMPDIR/fifo"
    exec 7<>"$BATS_TEST_TMPDIR/fifo" # open for writing, so a read would block
    expect_listing timeout 10 "$SWAPDEMO" <&7
    exec 7<&-
}

@test "output that cannot be written: status 1 and the system's reason" {
    expect_write_errors
}

@test "line buffered or unbuffered: the same four lines, or the first failed write's reason" {
    # stdbuf preloads a library of the machine's own architecture.
    [ -z "${EMULATOR:-}" ] || skip "stdbuf cannot set the buffering of a program under $EMULATOR"
    for mode in -oL -o0; do
        expect_listing stdbuf "$mode" "$SWAPDEMO"
        expect_write_errors stdbuf "$mode"
    done
}

@test "a failed close of standard output: status 1 and its reason, after the four lines" {
    : "${CLOSE_FAILS:?set CLOSE_FAILS to the launcher whose close of fd 1 fails}"
    [ -z "${EMULATOR:-}" ] || skip "qemu-user refuses to install a seccomp filter, which would bind qemu itself"
    expect_write_error "Input/output error" "$CLOSE_FAILS" "$SWAPDEMO" >"$out"
    cmp "$out" "$BATS_TEST_DIRNAME/listing.txt"
}

@test "a pipe whose reader has gone ends the run by SIGPIPE, as usual" {
    open_pipe_without_reader
    status=0
    env --default-signal=PIPE "$SWAPDEMO" >&8 2>"$err" || status=$?
    exec 8>&-
    [ "$status" -eq 141 ] || { echo "status $status: $(cat "$err")"; return 1; }
    [ ! -s "$err" ]
}
