#!/usr/bin/env bats
# swapdemo as a user runs it: the bytes it writes, its status, its diagnostics.

# $patience: how long, in seconds, this machine may take for what a test
# waits on (HACKING.md, Tests): twenty times three unfaulted runs, under
# strace where it can trace, and 30 s at the least, as a busy machine can
# be slower later than at this measure. A passing test waits for none of it.
setup_file() {
    : "${SWAPDEMO:?set SWAPDEMO to the program under test}"
    local tracer=() start
    [ -n "${EMULATOR:-}" ] || ! strace -o /dev/null true 2>/dev/null || tracer=(strace -o /dev/null)
    start=${EPOCHREALTIME/./}
    for _ in 1 2 3; do "${tracer[@]}" "$SWAPDEMO" >/dev/null 2>&1 || true; done
    patience=$(((${EPOCHREALTIME/./} - start) * 20 / 1000000 + 1))
    export patience=$((patience > 30 ? patience : 30))
}

setup() {
    out=$BATS_TEST_TMPDIR/out
    err=$BATS_TEST_TMPDIR/err
    # The return from a signal handler, for strace: rt_sigreturn, or on
    # 32-bit Arm sigreturn, which glibc's restorer calls for a handler
    # without SA_SIGINFO.
    sigreturn='/sigreturn$'
    # The six fatal signals as a mask of /proc's: bit N-1 for signal N.
    six=0
    for signal in TERM INT QUIT FPE ABRT TRAP; do six=$((six | 1 << ($(kill -l "$signal") - 1))); done
}

# The timer's expiries that the trace shows before the handler's write: the
# kernel's SIGALRMs, not one that a process sent (SI_USER, SI_TKILL).
expiries_before_write() {
    awk '/^write\(2, / { exit } /^--- SIGALRM .*si_code=SI_KERNEL[,}]/ { n++ } END { print n + 0 }' "$BATS_TEST_TMPDIR/trace"
}

# Whether the trace shows the handler's write cut short by the timer's
# expiry, with nothing written: a terminal refuses a write at a pending
# signal that it would deliver, and a loaded or emulated machine can spend
# the timer's 0.2 s between its setting and the write (the manual's limit).
# Any other signal that cut it short would be one that the mask let through.
write_cut_by_expiry() {
    awk '/^write\(2, .*= (\? |-1 EINTR)/ { cut = 1; next } cut && /^--- SIGALRM .*si_code=SI_KERNEL[,}]/ { found = 1 } { cut = 0 }
        END { exit !found }' "$BATS_TEST_TMPDIR/trace"
}

teardown() {
    # Whatever the outcome, what a test started ends, by PID: the run ($pid),
    # the program that strace traces ($traced), and, once the mount has
    # gone, the file system's server ($server), whose end aborts its
    # connection, so that a run stuck in a write to it returns.
    local started
    for started in ${pid:-} ${traced:-}; do kill -KILL "$started" 2>/dev/null || true; done
    [ -z "${mnt:-}" ] || ! mountpoint -q "$mnt" || umount -l "$mnt"
    [ -z "${server:-}" ] || kill -KILL "$server" 2>/dev/null || true
    for started in ${pid:-} ${server:-}; do wait "$started" 2>/dev/null || true; done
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
    printf 'swapdemo: write error: %s\n' "$reason" | cmp -s - "$err" || { echo "stderr: $(cat -A "$err")" >&2; return 1; }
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
    # SIGXFSZ ignored: a file at its size limit refuses the write with EFBIG;
    # the limit, 64 bytes, leaves room for the diagnostic in the file behind stderr.
    expect_write_error "File too large" prlimit --fsize=64 env --ignore-signal=XFSZ "$@" "$SWAPDEMO" >"$out"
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

# libf2c's message for a fatal signal, as the program writes it.
message_of() { # SIGNAL
    case $1 in
    TERM) echo Killed ;; INT) echo Interrupt ;; QUIT) echo "Quit signal" ;;
    FPE) echo "Floating Exception" ;; ABRT) echo "IOT Trap" ;; TRAP) echo "Trace trap" ;;
    esac
}

# The six fatal signals; under an emulator, those that leave no core:
# qemu-user writes a line of its own to stderr as the program dies by one
# that does, and waits there where the program would not.
fatal_signals() {
    echo TERM INT
    [ -n "${EMULATOR:-}" ] || echo QUIT FPE ABRT TRAP
}

# Whether a pseudo-terminal can be opened here; where none can, $no_pty
# says why.
have_pty() {
    if [ -z "${no_pty+set}" ]; then
        no_pty=
        script -qec true /dev/null </dev/null >/dev/null 2>"$err" ||
            no_pty="no pseudo-terminal can be opened here: $(head -n 1 "$err")"
    fi
    [ -z "$no_pty" ]
}

# A test that runs the program on a terminal.
need_pty() {
    have_pty || skip "$no_pty"
}

# A table's row that needs a terminal, where there is none, is left out,
# and the test, once every other row has passed, is reported as skipped.
left_out=()
row_needs_pty() { # NAME: the row's case, as the skip line names it
    have_pty && return 0
    left_out+=("$1")
    return 1
}
skip_rows_left_out() {
    [ ${#left_out[@]} -eq 0 ] || skip "$no_pty; left out: ${left_out[*]}"
}

# strace, for the tests that stop the program at a given system call.
need_strace() {
    [ -z "${EMULATOR:-}" ] || skip "strace would trace qemu-user, not the program"
    strace -o /dev/null true 2>"$err" || skip "strace cannot trace here: $(head -n 1 "$err")"
}

@test "on a terminal: the same four lines, and a log behind stderr kept" {
    need_pty
    # On a pseudo-terminal the lines end in CR LF, and stderr would show too.
    echo earlier >"$BATS_TEST_TMPDIR/log"
    status=0
    script -qec "$(printf '%q 2>>%q' "$SWAPDEMO" "$BATS_TEST_TMPDIR/log")" /dev/null </dev/null >"$out" 2>"$err" ||
        status=$?
    [ "$status" -eq 0 ] && [ ! -s "$err" ] || { echo "status $status: $(cat "$err")"; return 1; }
    tr -d '\r' <"$out" | cmp - "$BATS_TEST_DIRNAME/listing.txt" || { echo "terminal: $(cat -A "$out")"; return 1; }
    [ "$(cat "$BATS_TEST_TMPDIR/log")" = earlier ]
}

@test "the files behind stdout and stderr: nothing cut, each offset right after what the run wrote" {
    old=$(printf 'old line %03d\n' {1..100}) # 1300 bytes, the last newline dropped
    listing=$(cat "$BATS_TEST_DIRNAME/listing.txt")
    full="swapdemo: write error: No space left on device"
    # A shell command line, where $S is the program and $f the file; then
    # what the file holds afterwards, which had held $old.
    rows=(
        '"$S" >/dev/null 2>>"$f"' "$old"
        '"$S" 2>>"$f" | cat >/dev/null' "$old"
        '"$S" >>"$f" 2>>"$f"' "$old"$'\n'"$listing"
        '"$S" >>"$f" 2>&1' "$old"$'\n'"$listing"
        '"$S" >/dev/full 2>>"$f"' "$old"$'\n'"$full"
        '"$S" 1<>"$f"' "$listing"$'\n'"${old:116}"
        '{ "$S"; echo next; } 1<>"$f"' "$listing"$'\n'"next"$'\n'"${old:121}"
        '"$S" >/dev/null 2<>"$f"' "$old"
    )
    for ((i = 0; i < ${#rows[@]}; i += 2)); do
        printf '%s\n' "$old" >"$out"
        S=$SWAPDEMO f=$out bash -c "${rows[i]}" 2>/dev/null || true
        [ "$(cat "$out")" = "${rows[i + 1]}" ] ||
            { echo "after ${rows[i]}:"; diff <(echo "${rows[i + 1]}") "$out"; return 1; }
    done
}

@test "a line that another job appends to the log while the run ends is kept" {
    need_strace
    echo earlier >"$out"
    # The run stops right after its one write, the listing's, and before
    # anything else; the other line comes then.
    timeout -s KILL "$patience" strace -o "$BATS_TEST_TMPDIR/trace" -e inject=write:signal=STOP:when=1 "$SWAPDEMO" >>"$out" &
    pid=$!
    await stopped || { echo "the run never stopped"; return 1; }
    echo other >>"$out"
    kill -CONT "$traced"
    wait "$pid"
    [ "$(cat "$out")" = "$(printf 'earlier\n%s\nother' "$(cat "$BATS_TEST_DIRNAME/listing.txt")")" ] || { cat "$out"; return 1; }
}

@test "a signal at any system call of a run ends it by that signal, its message there once the handlers are" {
    need_strace
    ulimit -c 0
    # Each system call of a run, as NAME:N for the Nth call of that name, as
    # strace counts them; but for the execve that starts the program and the
    # exit_group that ends it. The runs below redirect as this one does, and
    # all run without address space randomisation: where a library's
    # segments are aligned to more than a page (64 KiB on arm64), the loader
    # unmaps the part of its mapping below that alignment, which is there
    # or not as the mapping fell.
    log=$BATS_TEST_TMPDIR/log
    timeout -s KILL "$patience" setarch -R strace -o "$BATS_TEST_TMPDIR/trace" "$SWAPDEMO" >"$out" 2>>"$log"
    mapfile -t calls < <(awk -F '(' '/^[a-z0-9_]+\(/ && $1 !~ /^(execve|exit_group)$/ { print $1 ":" ++seen[$1] }' \
        "$BATS_TEST_TMPDIR/trace")
    # The start-up's handlers are in place from the call after its last
    # rt_sigaction, before libf2c connects its units (its first ioctl).
    caught=0 units=0
    for i in "${!calls[@]}"; do
        [[ ${calls[i]} != rt_sigaction:* ]] || caught=$((i + 1))
        [[ $units -gt 0 || ${calls[i]} != ioctl:* ]] || units=$((i + 1))
    done
    [ "$caught" -gt 5 ] && [ "$caught" -lt "$units" ] || { echo "handlers installed late: ${calls[*]}"; return 1; }
    for signal in TERM INT QUIT; do
        message=$(message_of "$signal")
        number=$(kill -l "$signal")
        for i in "${!calls[@]}"; do
            call=${calls[i]}
            echo earlier >"$log"
            status=0
            { # the shell's own report of the death stays out of the test's output
                timeout -s KILL "$patience" env --default-signal="$signal" \
                    setarch -R strace -o /dev/null -e inject="${call%:*}:signal=$signal:when=${call#*:}" "$SWAPDEMO" \
                    >"$out" 2>>"$log" || status=$?
            } 2>/dev/null
            what="$signal at $call: status $status, stdout $(wc -c <"$out") bytes, log $(cat -A "$log")"
            [ "$status" -eq $((128 + number)) ] || { echo "$what"; return 1; }
            cmp -s "$out" <(head -c "$(wc -c <"$out")" "$BATS_TEST_DIRNAME/listing.txt") || { echo "$what"; return 1; }
            if cmp -s "$log" <(printf 'earlier\n%s\n' "$message"); then continue; fi
            [ "$i" -lt "$caught" ] && cmp -s "$log" <(echo earlier) || { echo "$what"; return 1; }
        done
    done
}

@test "a fatal signal that the parent ignored is queried alone, never caught even for a moment" {
    need_strace
    for signal in TERM INT QUIT FPE ABRT TRAP; do
        timeout -s KILL "$patience" env --ignore-signal="$signal" strace -o "$BATS_TEST_TMPDIR/trace" -e trace=rt_sigaction "$SWAPDEMO" >/dev/null
        # strace's name for signal 6 is SIGIOT on MIPS.
        names=$signal
        [ "$signal" != ABRT ] || names='(ABRT|IOT)'
        calls=$(grep -E "^rt_sigaction\(SIG$names, " "$BATS_TEST_TMPDIR/trace")
        ignored="^rt_sigaction\(SIG$names, NULL, \{sa_handler=SIG_IGN,"
        [[ $calls =~ $ignored && $calls != *$'\n'* ]] ||
            { echo "SIG$signal: $calls"; return 1; }
    done
}

# Leaves $fifo a FIFO that is full, held open on fd 6 by a reader that never
# reads: a write to it waits.
make_full_fifo() {
    fifo=$BATS_TEST_TMPDIR/full
    rm -f "$fifo"
    mkfifo "$fifo"
    exec 6<>"$fifo"
    dd if=/dev/zero of="$fifo" bs=4096 count=1024 oflag=nonblock 2>/dev/null || true
}

# Starts COMMAND, a shell command line in which $S is the program, in the
# background with stdout the full FIFO, SIGPIPE, SIGINT and SIGQUIT at their
# defaults (a background job of a shell ignores the last two), and waits
# until its write of the listing waits there; $pid.
park() { # COMMAND
    S=$SWAPDEMO
    eval '{ env --default-signal=PIPE,INT,QUIT '"$1"' & } >"$fifo"'
    pid=$!
    await grep -qs pipe_write "/proc/$pid/wchan" || { echo "the run never waited on the full pipe"; return 1; }
}

# The time, in microseconds.
now() { echo "${EPOCHREALTIME/./}"; }

# Runs COMMAND until it succeeds, for $patience seconds at most.
await() { # COMMAND...
    local deadline=$((${EPOCHREALTIME/./} + patience * 1000000))
    until "$@"; do
        [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# Whether the run $pid has taken a fatal signal: it has ended, or its
# handler runs, with the six blocked ($six).
took_signal() {
    local key value
    kill -0 "$pid" 2>/dev/null || return 0
    while read -r key value; do
        [ "$key" != SigBlk: ] || return $(((16#$value & six) != six))
    done 2>/dev/null <"/proc/$pid/status"
    return 1
}

# Whether the program that strace traces under $pid, with its trace in
# $BATS_TEST_TMPDIR/trace, is stopped by a signal: strace says so. (Its
# state alone, t, is that of every stop at a system call too.) $traced.
stopped() {
    grep -qE -- '^([0-9.]+ )?--- stopped by SIGSTOP ---$' "$BATS_TEST_TMPDIR/trace" 2>/dev/null && traced=$(traced_of "$pid")
}

# Waits until DEADLINE (in microseconds) at most for the parked run to end;
# $status, its status. WHAT says what the deadline counts from.
ends_by() { # DEADLINE WHAT
    while kill -0 "$pid" 2>/dev/null && [ "$(now)" -lt "$1" ]; do sleep 0.02; done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid" || true
        echo "still running at the deadline, counted from $2"
        return 1
    fi
    status=0
    wait "$pid" || status=$?
}
# The parked run takes the signal sent, and ends within a second of that.
ends_within_a_second() {
    await took_signal || { echo "the signal not taken in ${patience} s"; return 1; }
    ends_by $(($(now) + 1000000)) "the signal taken, a second before"
}

@test "a fatal signal while the listing waits on a full pipe ends the run by it within a second, whatever stderr is" {
    make_full_fifo
    open_pipe_without_reader
    ulimit -c 0
    # How the program gets its stderr | whether the message reaches it there
    # (yes, no, or its first 3 bytes). A file at its size limit refuses it
    # with EFBIG, not SIGXFSZ, one 3 bytes short of it takes 3 bytes; a pipe
    # with no reader refuses it with EPIPE, not SIGPIPE; the full ones would
    # make it wait.
    rows=(
        '"$S" 2>"$err"|yes'
        '"$S" 2>&1|no'
        'env --block-signal=ALRM "$S" 2>&1|no'
        '"$S" 2>&8|no'
        '"$S" 2>&-|no'
        'prlimit --fsize=1024 "$S" 2>>"$err"|no'
        'prlimit --fsize=1027 "$S" 2>>"$err"|part'
        '"$STDERR_AS" small-pipe "$err" "$S"|yes'
        '"$STDERR_AS" full-pipe "$err" "$S"|no'
        '"$STDERR_AS" socket "$err" "$S"|yes'
        '"$STDERR_AS" full-socket "$err" "$S"|no'
        '"$STDERR_AS" stalled-terminal "$err" "$S"|no'
    )
    for row in "${rows[@]}"; do
        if [[ $row == *terminal* ]]; then
            kind=$(cut -d ' ' -f 2 <<<"$row")
            row_needs_pty "stderr a ${kind//-/ }" || continue
        fi
        for signal in $(fatal_signals); do
            command=${row%|*}
            rm -f "$err"
            [[ $command != prlimit* ]] || head -c 1024 /dev/zero >"$err"
            cp "$err" "$BATS_TEST_TMPDIR/before" 2>/dev/null || : >"$BATS_TEST_TMPDIR/before"
            park "$command"
            kill -"$signal" "$pid"
            ends_within_a_second || { echo "$signal, $command"; return 1; }
            # stderr_as writes what reached its end once the run has ended.
            if [[ $command == *STDERR_AS* ]]; then
                await test -e "$err" || { echo "$signal, $command: stderr_as reported nothing"; return 1; }
            fi
            [ -e "$err" ] || : >"$err"
            case ${row#*|} in
            yes) message_of "$signal" >"$BATS_TEST_TMPDIR/want" ;;
            no) cp "$BATS_TEST_TMPDIR/before" "$BATS_TEST_TMPDIR/want" ;;
            part) cat "$BATS_TEST_TMPDIR/before" <(message_of "$signal" | head -c 3) >"$BATS_TEST_TMPDIR/want" ;;
            esac
            [ "$status" -eq $((128 + $(kill -l "$signal"))) ] && cmp -s "$err" "$BATS_TEST_TMPDIR/want" ||
                { echo "$signal, $command: status $status, stderr $(cat -A "$err" 2>&1 | head -c 200)"; return 1; }
        done
    done
    skip_rows_left_out
}

@test "stderr a file on a mount that stalls: a fatal signal ends the run by it within a second" {
    : "${STALLED_MOUNT:?set STALLED_MOUNT to the file system whose writes stall}"
    mnt=$BATS_TEST_TMPDIR/mnt
    mkdir "$mnt"
    "$STALLED_MOUNT" "$mnt" >"$BATS_TEST_TMPDIR/mount" 2>&1 &
    server=$!
    await eval 'grep -qs mounted "$BATS_TEST_TMPDIR/mount" || ! kill -0 $server 2>/dev/null' || true
    grep -qs mounted "$BATS_TEST_TMPDIR/mount" || skip "no FUSE file system can be mounted here: $(head -n 1 "$BATS_TEST_TMPDIR/mount")"
    make_full_fifo
    ulimit -c 0
    for signal in $(fatal_signals); do
        park '"$S" 2>>"$mnt/log"'
        kill -"$signal" "$pid"
        ends_within_a_second || { echo "$signal"; return 1; }
        [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || { echo "$signal: status $status"; return 1; }
    done
}

@test "a burst of SIGTERM while the listing waits: the run ends by it, with its message once" {
    make_full_fifo
    for run in $(seq 30); do
        park '"$S" 2>"$err"'
        kill -TERM $(printf "$pid %.0s" {1..40}) 2>/dev/null || true # 40 signals from one kill
        ends_within_a_second || return 1
        [ "$status" -eq 143 ] && cmp -s "$err" <(echo Killed) ||
            { echo "run $run: status $status, stderr $(cat -A "$err")"; return 1; }
    done
}

# Sets $first to the close of stdout at the end of a run, as NAME:N for the
# Nth call of that name, as strace counts them: a signal injected there
# finds the listing written, and the handler calls nothing that it calls.
find_close_of_stdout() {
    timeout -s KILL "$patience" strace -o "$BATS_TEST_TMPDIR/trace" "$SWAPDEMO" >"$out"
    first=close:$(grep -E '^close\(' "$BATS_TEST_TMPDIR/trace" | grep -nE '^close\(1\)' | cut -d: -f1)
}

@test "bursts across the timer's expiry, of a second fatal signal or of stops and continues: each run ends by the first within a second" {
    make_full_fifo
    for burst in INT STOP; do
        for run in $(seq 10); do
            park '"$S" 2>&1' # stderr the same full pipe
            kill -TERM "$pid"
            await took_signal || { echo "SIGTERM not taken in ${patience} s"; return 1; }
            # Nonstop, for 0.3 s from the handler's start, as the timer
            # expires; the clock read in place, not through now(), which forks.
            start=$(now)
            while [ "${EPOCHREALTIME/./}" -lt $((start + 300000)) ]; do
                if [ "$burst" = INT ]; then
                    kill -INT "$pid" 2>/dev/null || break
                else
                    kill -STOP "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || break
                fi
            done
            kill -CONT "$pid" 2>/dev/null || true
            ends_by $(($(now) + 1000000)) "the burst's end, a second before" && [ "$status" -eq 143 ] || { echo "SIG$burst, run $run: status ${status:-}"; return 1; }
        done
    done
}

# The last descendant of PID, along first children: the traced program of a
# `timeout strace` started in the background.
traced_of() { # PID
    local p=$1 children
    while children=$(cat "/proc/$p/task/$p/children" 2>/dev/null) && [ -n "$children" ]; do p=${children%% *}; done
    echo "$p"
}

# The handler's system call before its write, in the trace, as NAME:N.
call_before_write() {
    awk -F '(' '{ sub(/^[0-9.]+ /, "") } /^write\(2, / { print n; exit } /^[a-z0-9_]+\(/ { n = $1 ":" ++seen[$1] }' \
        "$BATS_TEST_TMPDIR/trace"
}

# The time of the first line of the trace (strace -ttt) that matches
# REGEX, in microseconds.
at() { # REGEX
    re=$1 awk '{ t = $1; sub(/^[0-9.]+ /, "") } $0 ~ ENVIRON["re"] { sub(/\./, "", t); print t; exit }' "$BATS_TEST_TMPDIR/trace"
}

@test "the handler's timer, 0.2 s and again until the run ends: a waiting write given up, a second signal at it, a delay or a stop at the timer, slow returns" {
    need_strace
    make_full_fifo
    find_close_of_stdout
    sigterm="${first%:*}:signal=TERM:when=${first#*:}"
    # SIGTERM at the close of stdout, stderr the full pipe: the write that
    # waits there is given up 0.2 s after the timer's setting, as the trace's
    # own times show, and the run ends by SIGTERM before the next expiry.
    { timeout -s KILL "$patience" env --default-signal=TERM strace -ttt -o "$BATS_TEST_TMPDIR/trace" -e inject="$sigterm" "$SWAPDEMO" >"$out" 2>"$fifo" || true; } 2>/dev/null
    armed=$(at '^setitimer\(') expiry=$(at '^--- SIGALRM') end=$(at '^\+\+\+ killed by SIGTERM')
    [ $((expiry - armed)) -ge 200000 ] && [ -n "$end" ] && [ "$(grep -c -- '--- SIGALRM' "$BATS_TEST_TMPDIR/trace")" -eq 1 ] ||
        { cat "$BATS_TEST_TMPDIR/trace"; return 1; }
    # The handler's write: the run's last, as write:N.
    write=$(grep -c '^[0-9.]* write(' "$BATS_TEST_TMPDIR/trace")
    # The faults that hold the handler past the timer's first expiry, one
    # run each, with the same SIGTERM and stderr: SIGINT at its write, whose
    # return is delayed 0.3 s; a delay of 0.3 s at the timer's setting; a
    # stop there, continued 0.3 s after; every return from a signal handler
    # delayed 0.25 s, or 0.8 s, past the timer's period, as a slow tracer
    # does; and the same 0.25 s with the handler's call before its write
    # delayed too, so that the expiries are spent before the write. Each run
    # ends by SIGTERM within 1.2 s of the first expiry taken: 0.8 s of a
    # slow return and the next expiry let through.
    before=$(call_before_write)
    for faults in "write:signal=INT:delay_exit=300000:when=$write" setitimer:delay_exit=300000 setitimer:signal=STOP \
        $sigreturn:delay_enter=250000 $sigreturn:delay_enter=800000 \
        "${before%:*}:delay_exit=250000:when=${before#*:} $sigreturn:delay_enter=250000"; do
        injections=()
        for fault in $faults; do injections+=(-e inject="$fault"); done
        rm -f "$BATS_TEST_TMPDIR/trace"
        { timeout -s KILL "$patience" env --default-signal=INT,TERM strace -ttt -o "$BATS_TEST_TMPDIR/trace" -e inject="$sigterm" \
            "${injections[@]}" "$SWAPDEMO" >"$out" 2>"$fifo" & } 2>/dev/null
        pid=$!
        if [[ $faults == *STOP ]]; then
            await stopped || { echo "$faults: the run never stopped"; return 1; }
            sleep 0.3
            kill -CONT "$traced"
        fi
        status=0
        wait "$pid" || status=$?
        expiry=$(at '^--- SIGALRM') end=$(at '^\+\+\+ killed by SIGTERM')
        [ "$status" -eq 143 ] && [ $((end - expiry)) -lt 1200000 ] ||
            { echo "$faults: status $status, the end $(((end - expiry) / 1000)) ms after the first expiry"; return 1; }
    done
}

# Sets $launcher to a command that runs the command after it with SIGALRM
# blocked, as a parent can leave it across exec, and, as LEFT says, a 20 µs
# interval timer or one SIGALRM pending.
alarm_left() { # timer|pending
    : "${ALARM_LEFT:?set ALARM_LEFT to the launcher that leaves a SIGALRM}"
    launcher=("$ALARM_LEFT" "$1")
}

@test "a SIGALRM that the parent left, or expiries spent before the write, cost no message: only the timer's own at the write count" {
    need_strace
    # SIGTERM at the listing's write, stderr a file, and the handler's call
    # before its write, as NAME:N.
    timeout -s KILL "$patience" env --default-signal=TERM strace -o "$BATS_TEST_TMPDIR/trace" -e inject=write:signal=TERM:when=1 "$SWAPDEMO" >/dev/null 2>"$err" || true
    before=$(call_before_write)
    # What the parent left | the faults: an inherited timer, whose expiries
    # come every 20 µs; a SIGALRM pending, and the handler's setting of its
    # timer held past the first expiry, or every return from a handler
    # delayed past the period; no SIGALRM, and two holds past the period, at
    # that call before the write and at the first expiry's return.
    rows=("timer|" "pending|setitimer:delay_exit=250000:when=1" "pending|$sigreturn:delay_enter=250000"
        "|${before%:*}:delay_exit=250000:when=${before#*:} $sigreturn:delay_enter=250000:when=1")
    for row in "${rows[@]}"; do
        left=${row%|*} launcher=() injections=()
        [ -z "$left" ] || alarm_left "$left"
        for fault in ${row#*|}; do injections+=(-e inject="$fault"); done
        status=0
        { timeout -s KILL "$patience" env --default-signal=TERM strace -o "$BATS_TEST_TMPDIR/trace" \
            -e inject=write:signal=TERM:when=1 "${injections[@]}" "${launcher[@]}" "$SWAPDEMO" >/dev/null 2>"$err" || status=$?; } 2>/dev/null
        # The message is owed while fewer than three expiries came before
        # the write, as the trace shows: a machine slow enough to let a third
        # pass in the holds' margin (0.1 s) meets the cap, which the next
        # test holds.
        early=$(expiries_before_write)
        [ "$status" -eq 143 ] && { [ "$early" -ge 3 ] || cmp -s "$err" <(echo Killed); } ||
            { echo "$row: status $status, $early expiries before the write, stderr $(cat -A "$err")"; return 1; }
        [ "$early" -lt 3 ] || echo "# $row: $early expiries before the write on this machine; its message not owed" >&3
    done
}

@test "three of the timer's expiries before the handler's write: the run ends by the signal then, before a byte is written" {
    need_strace
    { timeout -s KILL "$patience" env --default-signal=TERM strace -o "$BATS_TEST_TMPDIR/trace" -e inject=write:signal=TERM:when=1 "$SWAPDEMO" >/dev/null 2>"$err" || true; } 2>/dev/null
    before=$(call_before_write)
    # SIGTERM at the listing's write, stderr a file; a hold past the period
    # at the handler's call before its write, and at the first two returns
    # from the timer's handler, so that each meets the next expiry. The
    # third return, were it made, would go on to the write.
    status=0
    { timeout -s KILL "$patience" env --default-signal=TERM strace -o "$BATS_TEST_TMPDIR/trace" -e inject=write:signal=TERM:when=1 \
        -e inject="${before%:*}:delay_exit=250000:when=${before#*:}" -e inject=$sigreturn:delay_enter=250000:when=1..2 \
        "$SWAPDEMO" >/dev/null 2>"$err" || status=$?; } 2>/dev/null
    [ "$status" -eq 143 ] && [ ! -s "$err" ] ||
        { echo "status $status, $(grep -c '^--- SIGALRM' "$BATS_TEST_TMPDIR/trace") expiries, stderr $(cat -A "$err")"; return 1; }
}

@test "a second fatal signal, SIGALRM, or one that would end or stop the run, at any system call of the first one's handler: the run ends by the first, its message once" {
    need_strace
    # SIGINT at the close of stdout, not at the listing's write: strace
    # takes one injection for each system call, and the handler writes too.
    # Then the handler's system calls, as NAME:N counted over the whole run.
    find_close_of_stdout
    timeout -s KILL "$patience" env --default-signal=INT strace -o "$BATS_TEST_TMPDIR/trace" -e inject="${first%:*}:signal=INT:when=${first#*:}" \
        "$SWAPDEMO" >"$out" 2>"$err" || true
    mapfile -t calls < <(awk -F '(' '/^--- SIGINT/ { caught = 1 } /^[a-z0-9_]+\(/ { n = $1 ":" ++seen[$1]; if (caught) print n }' \
        "$BATS_TEST_TMPDIR/trace")
    [ ${#calls[@]} -gt 3 ] && [[ " ${calls[*]} " != *" ${first%:*}:"* ]] || { cat "$BATS_TEST_TMPDIR/trace"; return 1; }
    # SIGTERM with stderr a file, and a terminal, whose write stops short at
    # a pending signal that it would deliver; with stderr a file, SIGALRM,
    # the timer's own, SIGHUP and SIGUSR1, which end the run, one below
    # SIGINT's number and one above, glibc's own two, 32 and 33, which end
    # it too, and SIGTTOU and SIGTSTP, which stop it.
    # timeout stands between stderr_as's reader and strace, which would
    # wait for it, and reports no death, as a shell would; and in a process
    # group of its own, which is not orphaned, it lets SIGTTOU and SIGTSTP
    # stop the run.
    kinds=(TERM:file ALRM:file HUP:file USR1:file 32:file 33:file TTOU:file TSTP:file)
    ! row_needs_pty "stderr a terminal" || kinds+=(TERM:terminal)
    for call in "${calls[@]}"; do
        for kind in "${kinds[@]}"; do
            second=${kind%:*} kind=${kind#*:}
            rm -f "$err"
            prefix=() stderr=$err want='Interrupt\n'
            if [ "$kind" = terminal ]; then
                prefix=("$STDERR_AS" terminal "$err") stderr=/dev/null want='Interrupt\r\n'
            fi
            status=0
            { env --default-signal=INT,TERM,ALRM,HUP,USR1,TTOU,TSTP "${prefix[@]}" timeout -s KILL "$patience" strace -o "$BATS_TEST_TMPDIR/trace" \
                -e inject="${first%:*}:signal=INT:when=${first#*:}" -e inject="${call%:*}:signal=$second:when=${call#*:}" \
                "$SWAPDEMO" >"$out" 2>"$stderr" || status=$?; } 2>/dev/null
            await test -e "$err" || true
            [ "$status" -eq 130 ] && { cmp -s "$err" <(printf "$want") || { [ "$kind" = terminal ] && [ ! -s "$err" ] && write_cut_by_expiry; }; } ||
                { echo "SIG$second at $call, stderr a $kind: status $status, stderr $(cat -A "$err")"; return 1; }
            # stderr's flags, shared with its other writers, are not touched.
            if grep -E '^fcntl(64)?\(2,' "$BATS_TEST_TMPDIR/trace"; then return 1; fi
        done
    done
    skip_rows_left_out
}

@test "stderr a full pipe, SIGTERM at the listing's write: the run ends by it" {
    need_strace
    make_full_fifo
    status=0
    { timeout -s KILL "$patience" env --default-signal=TERM \
        strace -o /dev/null -e inject=write:signal=TERM:when=1 "$SWAPDEMO" >"$out" 2>"$fifo" || status=$?; } 2>/dev/null
    [ "$status" -eq 143 ] || { echo "status $status"; return 1; }
}

@test "the terminal of a background job under tostop: SIGTERM ends the job, its message shown" {
    need_pty
    make_full_fifo
    # A shell with job control on the terminal runs the program in the
    # background, where a write to the terminal would stop it. The job is
    # in the terminal's session, which the timeout does not reach: unless
    # it reported its end, its PID is the teardown's ($pid), or a job left
    # waiting on the FIFO would keep the suite waiting for good.
    job=$(printf 'set -m; stty tostop; %q >%q & echo $! >%q; for i in $(seq %d); do grep -qs pipe_write /proc/$!/wchan && break; sleep 0.02; done; kill -TERM $!; wait $!; echo "status $?"' \
        "$SWAPDEMO" "$fifo" "$BATS_TEST_TMPDIR/job" $((patience * 50)))
    timeout -s KILL $((patience * 3)) script -qec "$job" /dev/null </dev/null >"$out" 2>"$err" || true
    grep -qs 'status ' "$out" || pid=$(cat "$BATS_TEST_TMPDIR/job" 2>/dev/null || true)
    # The message once, and the status; the shell may report the job's end as well.
    tr -d '\r' <"$out" >"$BATS_TEST_TMPDIR/terminal"
    [ "$(grep -cx Killed "$BATS_TEST_TMPDIR/terminal")" -eq 1 ] && [ "$(tail -n 1 "$BATS_TEST_TMPDIR/terminal")" = "status 143" ] ||
        { cat -A "$out" "$err"; return 1; }
}

@test "the end of a run, written or failing: stdout closed once, and no descriptor 0-2 duplicated or moved" {
    need_strace
    # How stdout is redirected | the calls on descriptors 0-2 from the write
    # of the listing on (exit_group's argument is a status).
    for row in ">$out|write close" ">/dev/full|write close write"; do
        eval 'timeout -s KILL "$patience" strace -o "$BATS_TEST_TMPDIR/trace" "$SWAPDEMO" '"${row%|*}"' 2>>"$err"' || true
        calls=$(awk '/^write\(1, / { written = 1 } written && /^[a-z0-9_]+\([012][,)]/ && !/^exit_group/ { sub(/\(.*/, ""); print }' \
            "$BATS_TEST_TMPDIR/trace" | paste -sd ' ')
        [ "$calls" = "${row#*|}" ] || { cat "$BATS_TEST_TMPDIR/trace"; return 1; }
        if grep -E '^(_?l+seek|ftruncate(64)?|dup[23]?|fcntl(64)?)\(' "$BATS_TEST_TMPDIR/trace"; then return 1; fi
    done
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
    expect_listing timeout "$patience" "$SWAPDEMO" <&7
    exec 7<&-
}

@test "output that cannot be written: status 1 and the system's reason" {
    expect_write_errors
}

@test "line buffered or unbuffered: the same four lines, or the first failed write's reason" {
    # stdbuf preloads a library of the machine's own architecture.
    [ -z "${EMULATOR:-}" ] || skip "stdbuf cannot set the buffering of a program under qemu-user"
    for mode in -oL -o0; do
        expect_listing stdbuf "$mode" "$SWAPDEMO"
        expect_write_errors stdbuf "$mode"
    done
}

@test "a failed close of standard output: status 1 and its reason, after the four lines; the first failure's, after a failed write" {
    : "${CLOSE_FAILS:?set CLOSE_FAILS to the launcher whose close of fd 1 fails}"
    [ -z "${EMULATOR:-}" ] || skip "qemu-user refuses to install a seccomp filter, which would bind qemu itself"
    expect_write_error "Input/output error" "$CLOSE_FAILS" "$SWAPDEMO" >"$out"
    cmp "$out" "$BATS_TEST_DIRNAME/listing.txt"
    expect_write_error "No space left on device" "$CLOSE_FAILS" "$SWAPDEMO" >/dev/full
}

@test "a failure that the C library gives no reason for: status 1, and the line without one" {
    : "${QUIET_FCLOSE:?set QUIET_FCLOSE to the library whose fclose of stdout fails without a reason}"
    # Under an emulator, the library is of the program's architecture: qemu-user
    # hands it to the program alone, not to its launcher's shell.
    preload=LD_PRELOAD=$QUIET_FCLOSE
    [ -z "${EMULATOR:-}" ] || preload=QEMU_SET_ENV=$preload
    status=0
    env QUIET_FCLOSE_LOADED="$BATS_TEST_TMPDIR/loaded" "$preload" "$SWAPDEMO" >"$out" 2>"$err" || status=$?
    [ -e "$BATS_TEST_TMPDIR/loaded" ] || skip "the program's C library is linked statically: nothing can be preloaded"
    [ "$status" -eq 1 ] && [ "$(cat -A "$err")" = 'swapdemo: write error$' ] || { echo "status $status: $(cat -A "$err")"; return 1; }
    cmp "$out" "$BATS_TEST_DIRNAME/listing.txt"
}

@test "a pipe whose reader has gone ends the run by SIGPIPE, a file at its size limit by SIGXFSZ, as usual" {
    open_pipe_without_reader
    ulimit -c 0
    # A limit of 64 bytes: the listing's write passes it, and stderr would
    # still take a diagnostic, were there one.
    for row in '>&8|PIPE' '>"$out"|XFSZ'; do
        signal=${row#*|}
        status=0
        eval 'prlimit --fsize=64 env --default-signal="$signal" "$SWAPDEMO" '"${row%|*}"' 2>"$err"' || status=$?
        [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || { echo "SIG$signal: status $status: $(cat "$err")"; return 1; }
        [ ! -s "$err" ]
    done
    exec 8>&-
}

@test "SIGINT at the listing's write, which raises SIGPIPE or SIGXFSZ too: the run ends by SIGINT, its message shown" {
    need_strace
    open_pipe_without_reader
    # stdout a pipe with no reader, and a file at its size limit.
    for stdout in '>&8' '>>"$out"'; do
        head -c 1024 /dev/zero >"$out"
        status=0
        eval 'timeout -s KILL "$patience" prlimit --fsize=1024 env --default-signal=INT,PIPE,XFSZ strace -o /dev/null -e inject=write:signal=INT:when=1 \
            "$SWAPDEMO" '"$stdout"' 2>"$err"' || status=$?
        [ "$status" -eq 130 ] && cmp -s "$err" <(echo Interrupt) ||
            { echo "stdout $stdout: status $status, stderr $(cat -A "$err")"; return 1; }
    done
    exec 8>&-
}

# A traced run with stderr a terminal, stdout a file, SIG$1 injected at the
# close of stdout ($first) and each FAULT too; $status, and in $err what the
# terminal got. timeout stands between stderr_as and strace, as in the
# second-signal test. strace is given signals by number: on MIPS it knows
# signal 6 as SIGIOT alone.
on_terminal() { # SIGNAL FAULT...
    local fault injections=()
    for fault in "${@:2}"; do injections+=(-e inject="$fault"); done
    rm -f "$err"
    status=0
    { env --default-signal=INT,TERM,QUIT "$STDERR_AS" terminal "$err" timeout -s KILL "$patience" \
        strace -o "$BATS_TEST_TMPDIR/trace" -e inject="${first%:*}:signal=$(kill -l "$1"):when=${first#*:}" "${injections[@]}" \
        "$SWAPDEMO" >"$out" 2>/dev/null || status=$?; } 2>/dev/null
    await test -e "$err" || true
}

@test "on a terminal, a second of the six at the first one's write: the run ends by the first, its message whole, or none where the timer cut the write short" {
    need_strace
    need_pty
    ulimit -c 0
    find_close_of_stdout
    # The handler's write is the run's second: the listing's is the first.
    for first_signal in TERM INT QUIT FPE ABRT TRAP; do
        for second in TERM INT QUIT FPE ABRT TRAP; do
            [ "$second" != "$first_signal" ] || continue
            on_terminal "$first_signal" "write:signal=$(kill -l "$second"):when=2"
            [ "$status" -eq $((128 + $(kill -l "$first_signal"))) ] &&
                { cmp -s "$err" <(message_of "$first_signal" | sed 's/$/\r/') || { [ ! -s "$err" ] && write_cut_by_expiry; }; } ||
                { echo "SIG$first_signal, then SIG$second: status $status, terminal $(cat -A "$err")"; return 1; }
        done
    done
}

@test "a first SIGFPE or SIGTRAP, then a SIGILL, SIGBUS, SIGSEGV or SIGSYS that a tracer sends with the kernel's code at its write: the run ends by the first, its message once" {
    need_strace
    ulimit -c 0
    find_close_of_stdout
    for first_signal in FPE TRAP; do
        for second in ILL BUS SEGV SYS; do
            status=0
            { timeout -s KILL "$patience" env --default-signal="$first_signal" strace -o /dev/null \
                -e inject="${first%:*}:signal=$(kill -l "$first_signal"):when=${first#*:}" -e inject="write:signal=$(kill -l "$second"):when=2" \
                "$SWAPDEMO" >"$out" 2>"$err" || status=$?; } 2>/dev/null
            [ "$status" -eq $((128 + $(kill -l "$first_signal"))) ] && cmp -s "$err" <(message_of "$first_signal") ||
                { echo "SIG$first_signal, then SIG$second: status $status, stderr $(cat -A "$err")"; return 1; }
        done
    done
}

@test "on a terminal with room, a tracer's hold past the timer's 0.2 s: the run ends by the signal; the message whole, or at the write's entry none" {
    need_strace
    need_pty
    find_close_of_stdout
    on_terminal TERM
    before=$(call_before_write)
    # SIGTERM at the close of stdout, and a hold of 0.25 s at the setting of
    # the timer, so that its first expiry is taken before the write starts,
    # 0.15 s before the next; two such holds, at the handler's call before
    # its write and at the first expiry's return; or a hold of 0.25 s or
    # 0.8 s as the handler's write (the run's second) starts, when the
    # terminal may refuse it at the pending expiry: the manual's limit.
    for faults in setitimer:delay_exit=250000 \
        "${before%:*}:delay_exit=250000:when=${before#*:} $sigreturn:delay_enter=250000:when=1" \
        write:delay_enter=250000:when=2 write:delay_enter=800000:when=2; do
        on_terminal TERM $faults
        # The two holds leave 0.1 s to the third expiry: where the trace
        # shows it before the write, or the write cut short, a slow machine
        # met the limit that the rows of a hold at the write show.
        slow=
        [ "$(expiries_before_write)" -lt 3 ] && ! grep -Eq '^write\(2, .*= (\?|-1)' "$BATS_TEST_TMPDIR/trace" || slow=yes
        [ "$status" -eq 143 ] && { cmp -s "$err" <(printf 'Killed\r\n') || [[ ($faults == write* || -n $slow) && ! -s $err ]]; } ||
            { echo "$faults: status $status, terminal $(cat -A "$err")"; return 1; }
    done
}

@test "a signal outside the six ends a waiting run by its default action, with no message" {
    make_full_fifo
    for signal in HUP USR1; do
        park '"$S" 2>"$err"'
        kill -"$signal" "$pid"
        ends_by $(($(now) + patience * 1000000)) "SIG$signal" || return 1
        [ "$status" -eq $((128 + $(kill -l "$signal"))) ] && [ ! -s "$err" ] ||
            { echo "SIG$signal: status $status, stderr $(cat -A "$err")"; return 1; }
    done
}

@test "stdout a terminal whose other side has closed: status 1 and the system's reason" {
    need_pty
    # stderr_as gives the terminal as fd 2, which the shell moves to fd 1.
    expect_write_error "Input/output error" "$STDERR_AS" hung-up-terminal /dev/null sh -c 'exec "$0" >&2 2>"$1"' "$SWAPDEMO" "$err"
}
