#!/usr/bin/env bats
# How the sources configure for a builder: their flags, the hardening checks,
# the choice of libf2c. Each test configures scratch builds of the sources.

setup_file() {
    : "${SOURCE_DIR:?set SOURCE_DIR to the sources}"
    # What a first configure finds that configure() can hand to the next
    # ones, as CMake would to a later configure of the same build: the
    # compiler and its tools, and the results of the checks of flags
    # (cmake/flags.cmake), which take most of a configure's time, natively
    # and under emulation. The checks' results go only to a configure that
    # would ask them with the same flags: none of the builder's. The tests
    # that give flags run their checks.
    export SEED=$BATS_FILE_TMPDIR/seed
    (cd "$SOURCE_DIR" && cmake --preset default -B "$SEED") >"$BATS_FILE_TMPDIR/seed.log" 2>&1 ||
        { cat "$BATS_FILE_TMPDIR/seed.log"; return 1; }
    sed -n -e 's/^\(CMAKE_[A-Z_]*\):FILEPATH=\(.*\)$/set(\1 "\2" CACHE FILEPATH "")/p' \
        -e 's/^\(CMAKE_PLATFORM_INFO_INITIALIZED\|CMAKE_EXECUTABLE_FORMAT\|CMAKE_UNAME\):INTERNAL=\(.*\)$/set(\1 "\2" CACHE INTERNAL "")/p' \
        "$SEED/CMakeCache.txt" >"$SEED/compiler.cmake"
    # A check's result follows the line //Test NAME in the cache.
    { cat "$SEED/compiler.cmake"
      awk -F '[:=]' 'previous ~ /^\/\/Test / && $2 == "INTERNAL" { printf "set(%s \"%s\" CACHE INTERNAL \"\")\n", $1, $3 }
          { previous = $0 }' "$SEED/CMakeCache.txt"; } >"$SEED/checks.cmake"
}

setup() {
    log=$BATS_TEST_TMPDIR/log
}

configure() { # BUILD-DIR ARGS...: the default preset, output in $log
    local build=$1 seed=compiler
    shift
    if [ ! -e "$build/CMakeCache.txt" ]; then
        mkdir -p "$build/CMakeFiles"
        cp -R "$SEED"/CMakeFiles/[0-9]* "$build/CMakeFiles/"
        [[ -n ${CPPFLAGS-}${CXXFLAGS-}${LDFLAGS-} || $* == *FLAGS* ]] || seed=checks
        set -- -C "$SEED/$seed.cmake" "$@"
    fi
    (cd "$SOURCE_DIR" && cmake --preset default -B "$build" "$@") >"$log" 2>&1 || { cat "$log"; return 1; }
}

compile_command() { # BUILD-DIR: how main.cpp is compiled
    ninja -C "$1" -t commands swapdemo | grep -- ' -c .*src/main\.cpp'
}

cached() { # BUILD-DIR NAME: the value of NAME in the build's cache
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

cursor() { # LIBRARY: the size in bytes and nm's letter of the f__cursor that LIBRARY defines, as "4 C"
    nm -S "$1" | awk '$NF == "f__cursor" && NF == 4 && !seen++ { print $2 + 0, $3 }'
}

@test "the builder's CPPFLAGS, CXXFLAGS and LDFLAGS are used, after the build's own, as the first configure found them; the output names the flags chosen" {
    build=$BATS_TEST_TMPDIR/build
    CPPFLAGS=-DSWAPDEMO_CPP CXXFLAGS=-DSWAPDEMO_PROBE LDFLAGS=-Wl,-z,nodump configure "$build"
    grep -q '^-- swapdemo hardening: -fPIE -fstack-protector-strong .* -Wl,-z,now' "$log" || { cat "$log"; return 1; }
    grep -q '^-- swapdemo start-up: -fPIC' "$log" || { cat "$log"; return 1; }
    [[ $(compile_command "$build") == *" -fstack-protector-strong "*" -DSWAPDEMO_CPP -DSWAPDEMO_PROBE "* ]]
    [[ $(ninja -C "$build" -t commands swapdemo | tail -n 1) == *" -Wl,-z,now "*" -Wl,-z,nodump "* ]]
    cmake --build "$build" --target swapdemo >"$log" || { cat "$log"; return 1; }
    readelf -d "$build/swapdemo" | grep -q 'FLAGS_1.* NODUMP'
    # A later configure of the same build keeps them.
    CPPFLAGS=-DSWAPDEMO_LATER CXXFLAGS=-DSWAPDEMO_LATER LDFLAGS=-Wl,--defsym=SWAPDEMO_LATER=0 configure "$build"
    lines="$(compile_command "$build") $(ninja -C "$build" -t commands swapdemo | tail -n 1)"
    [[ $lines == *" -DSWAPDEMO_CPP -DSWAPDEMO_PROBE "*" -Wl,-z,nodump"* && $lines != *LATER* ]] || { echo "$lines"; return 1; }
}

@test "a link flag that the linker ignores with a warning is not used" {
    # An ld that ignores -z nodynamic-undefined-weak, as armhf's and arm64's
    # do: a warning, which is an error where --fatal-warnings comes before
    # it, as ld reads its options in order.
    bin=$BATS_TEST_TMPDIR/bin
    mkdir "$bin"
    cat >"$bin/ld" <<'EOF'
#!/bin/sh
fatal=
for arg; do
    case $arg in
    --fatal-warnings) fatal=yes ;;
    nodynamic-undefined-weak)
        echo "ld: warning: -z nodynamic-undefined-weak ignored" >&2
        [ -z "$fatal" ] || exit 1 ;;
    esac
done
exec /usr/bin/ld "$@"
EOF
    chmod +x "$bin/ld"
    build=$BATS_TEST_TMPDIR/build
    LDFLAGS=-B$bin/ configure "$build"
    grep -qx -- '-- swapdemo start-up: -fPIC' "$log" || { cat "$log"; return 1; }
    cmake --build "$build" --target swapdemo >"$log" 2>&1 || { cat "$log"; return 1; }
    if grep -q 'ignored' "$log"; then cat "$log"; return 1; fi
}

@test "a test tool that is missing is a configure error that names it and its package" {
    # The system's programs found through links in a directory of their
    # own, but for the one left out; the system's directories hidden.
    for row in "strace|strace (strace)" "man|man (man-db)"; do
        bin=$BATS_TEST_TMPDIR/bin-${row%%|*}
        mkdir "$bin"
        find /usr/bin -maxdepth 1 ! -type d -exec ln -s -t "$bin" {} +
        rm "$bin/${row%%|*}"
        if configure "$BATS_TEST_TMPDIR/build-${row%%|*}" -DBUILD_TESTING=ON -DCMAKE_PROGRAM_PATH="$bin" \
            -DCMAKE_IGNORE_PATH="/usr/bin;/bin;/usr/local/bin" >/dev/null; then
            echo "${row%%|*} missing, and configure passed"
            return 1
        fi
        grep -q "The tests need ${row#*|}: install them" "$log" ||
            { echo "${row%%|*} missing: $(cat "$log")"; return 1; }
    done
}

@test "the optimisation level: -O2, unless the builder's CXXFLAGS give one; -DNDEBUG, and -Wall -Wextra not fatal" {
    for row in "|-O2" "-O0|-O0" "-g -Os|-Os" "-O3 -fno-plt|-O3"; do
        build=$BATS_TEST_TMPDIR/build-${row%%|*}
        CXXFLAGS=${row%%|*} configure "$build"
        [ "$(compile_command "$build" | grep -o -- ' -O[0-9a-z]*' | tail -n 1)" = " ${row#*|}" ] ||
            { echo "CXXFLAGS='${row%%|*}': $(compile_command "$build")"; return 1; }
    done
    line=$(compile_command "$BATS_TEST_TMPDIR/build-")
    [[ $line == *" -DNDEBUG "* && $line == *" -Wall -Wextra "* && $line != *-Werror* ]] || { echo "$line"; return 1; }
}

@test "a version that the changelog's top entry does not carry is a configure error, which make shows first" {
    sources=$BATS_TEST_TMPDIR/sources
    mkdir "$sources"
    (cd "$SOURCE_DIR" && tar --exclude=./build -cf - .) | tar -C "$sources" -xf -
    sed -i 's/^project(swapdemo VERSION [0-9.]*/project(swapdemo VERSION 99.0/' "$sources/CMakeLists.txt"
    SOURCE_DIR=$sources run ! configure "$BATS_TEST_TMPDIR/build"
    [[ $output == *"project() says 99.0"* ]] || { echo "$output"; return 1; }
    # At V=0, the error's lines before configure's checks, which fill the end of its output.
    run ! make -C "$sources" --no-print-directory </dev/null
    [[ ${lines[0]} == "CMake Error at "* && ${lines[1]} == *"project() says 99.0"* ]] || { echo "$output"; return 1; }
}

@test "_FORTIFY_SOURCE is defined once: the build's where the builder defines none and optimises" {
    # CPPFLAGS|CXXFLAGS|the definitions on the compile line
    for row in "||-D_FORTIFY_SOURCE=2" "-D_FORTIFY_SOURCE=3||-D_FORTIFY_SOURCE=3" "|-g -O0|" "|-Os|-D_FORTIFY_SOURCE=2"; do
        IFS='|' read -r cppflags cxxflags want <<<"$row"
        build=$BATS_TEST_TMPDIR/build$RANDOM
        CPPFLAGS=$cppflags CXXFLAGS=$cxxflags configure "$build"
        [ "$(compile_command "$build" | grep -o -- '-D_FORTIFY_SOURCE=[0-9]*')" = "$want" ] ||
            { echo "$row: $(compile_command "$build")"; return 1; }
    done
}

@test "libf2c: the archive where there is one, the shared library otherwise, ON without an archive an error" {
    configure "$BATS_TEST_TMPDIR/build"
    # But where this machine's archive defines a 4-byte record cursor, which
    # only the shared library lets the program replace (the next test).
    read -r bytes letter <<<"$(cursor "$(cached "$BATS_TEST_TMPDIR/build" F2C_STATIC_LIBRARY)")"
    want='swapdemo links libf2c statically'
    if [ "$bytes" = 4 ] && [[ $letter != [Cc] ]]; then
        want='swapdemo links libf2c as a shared library: .* (libf2c.a defines its 4-byte record cursor'
    fi
    grep -q -- "$want" "$log" || { echo "$bytes $letter: $(cat "$log")"; return 1; }
    # A libf2c without libf2c.a: the system's prefixes hidden from the search,
    # and a directory that holds the shared library alone put in their place.
    mkdir "$BATS_TEST_TMPDIR/lib"
    ln -s "$(cached "$BATS_TEST_TMPDIR/build" F2C_SHARED_LIBRARY)" "$BATS_TEST_TMPDIR/lib/libf2c.so"
    hidden=(-DCMAKE_IGNORE_PREFIX_PATH="/usr;/" -DCMAKE_LIBRARY_PATH="$BATS_TEST_TMPDIR/lib"
        -DF2C_INCLUDE_DIR="$(cached "$BATS_TEST_TMPDIR/build" F2C_INCLUDE_DIR)")
    build=$BATS_TEST_TMPDIR/shared
    configure "$build" "${hidden[@]}"
    grep -q 'swapdemo links libf2c as a shared library' "$log"
    cmake --build "$build" --target swapdemo >"$log" || { cat "$log"; return 1; }
    readelf -d "$build/swapdemo" | grep -q 'NEEDED.*\[libf2c\.so'
    "$build/swapdemo" | cmp - "$BATS_TEST_DIRNAME/listing.txt"

    run ! configure "$BATS_TEST_TMPDIR/on" "${hidden[@]}" -DSWAPDEMO_STATIC_F2C=ON
    grep -q 'SWAPDEMO_STATIC_F2C=ON, but there is no libf2c.a: install libf2c2-dev' "$log"
}

@test "a libf2c whose record cursor is 4 bytes is mended, in the link that can take it, or refused" {
    build=$BATS_TEST_TMPDIR/build
    configure "$build"
    # This machine's libf2c: mended where its archive's cursor is 4 bytes
    # (in the link that the previous test expects), left be where it is 8.
    read -r bytes _ <<<"$(cursor "$(cached "$build" F2C_STATIC_LIBRARY)")"
    if [ "$bytes" = 4 ]; then
        grep -q "swapdemo mends libf2c's record cursor: .* defines f__cursor and f__hiwater in 4 bytes" "$log" ||
            { echo "this machine's libf2c.a has a 4-byte cursor: $(cat "$log")"; return 1; }
    else
        ! grep 'mends' "$log" || { echo "this machine's libf2c is whole: $(cat "$log")"; return 1; }
    fi
    cmake --build "$build" --target swapdemo >"$log" || { cat "$log"; return 1; }
    # The program's cursor and high-water mark, libf2c.a's or the mend's, in
    # 8 bytes each, and no 4-byte one beside them.
    symbols=$(nm -S "$build/swapdemo" | awk '$NF ~ /^f__(cursor|hiwater)$/ { print $2 + 0, $NF }')
    [ "$symbols" = $'8 f__cursor\n8 f__hiwater' ] || { echo "the program has: $symbols"; return 1; }
    # Stand-ins that define the two names as libf2c's err.o does, in C's
    # DEFINITIONS: the configure reads no more of a library than that.
    lib() { # NAME DEFINITIONS FLAGS...
        local name=$1
        echo "$2" >"$BATS_TEST_TMPDIR/$name.c"
        shift 2
        cc -c -fPIC "$@" -o "$BATS_TEST_TMPDIR/$name.o" "$BATS_TEST_TMPDIR/$name.c"
    }
    lib common 'int f__cursor, f__hiwater;' -fcommon && ar rc "$BATS_TEST_TMPDIR/common.a" "$BATS_TEST_TMPDIR/common.o"
    lib defined 'int f__cursor, f__hiwater;' -fno-common && ar rc "$BATS_TEST_TMPDIR/defined.a" "$BATS_TEST_TMPDIR/defined.o"
    lib narrow 'short f__cursor, f__hiwater;' -fno-common && ar rc "$BATS_TEST_TMPDIR/narrow.a" "$BATS_TEST_TMPDIR/narrow.o"
    lib mixed 'int f__cursor; long long f__hiwater;' -fno-common && ar rc "$BATS_TEST_TMPDIR/mixed.a" "$BATS_TEST_TMPDIR/mixed.o"
    lib shared 'int f__cursor, f__hiwater;' && cc -shared -o "$BATS_TEST_TMPDIR/shared.so" "$BATS_TEST_TMPDIR/shared.o"
    # MIPS's nm marks a common symbol c, small common, which no host
    # compiler makes: an nm that says of the common stand-in what it says.
    printf '#!/bin/sh\nnm "$@" | sed "s/ C f__/ c f__/"\n' >"$BATS_TEST_TMPDIR/mips-nm"
    chmod +x "$BATS_TEST_TMPDIR/mips-nm"
    arch=$(dpkg --print-architecture)
    refused="libf2c $(dpkg-query -W -f '${Version}' "libf2c2-dev:$arch") for $arch: its record cursor cannot be mended"
    # archive|libf2c.so|SWAPDEMO_STATIC_F2C|nm|mended or refused|what configure says
    for row in "common|shared|AUTO||mended|links libf2c statically.*common.a" \
        "common|shared|AUTO|mips-nm|mended|links libf2c statically.*common.a" \
        "defined|shared|AUTO||mended|links libf2c as a shared library.*shared.so (libf2c.a defines" \
        "defined||AUTO||refused|$refused" \
        "defined|shared|ON||refused|$refused" \
        "narrow|shared|AUTO||refused|narrow.a has an f__cursor and f__hiwater of 2 bytes .*(nm -S shows: [0-9a-f]* 0*2 B f__cursor; [0-9a-f]* 0*2 B f__hiwater)" \
        "mixed|shared|AUTO||refused|mixed.a has an f__cursor and f__hiwater of 0 bytes (0: missing, or of two sizes).*(nm -S shows: [0-9a-f]* 0*4 B f__cursor; [0-9a-f]* 0*8 B f__hiwater)"; do
        IFS='|' read -r archive shared static nm outcome want <<<"$row"
        run configure "$BATS_TEST_TMPDIR/$archive$shared$static$nm" -DSWAPDEMO_STATIC_F2C="$static" \
            -DF2C_STATIC_LIBRARY="$BATS_TEST_TMPDIR/$archive.a" \
            -DF2C_SHARED_LIBRARY="${shared:+$BATS_TEST_TMPDIR/$shared.so}" ${nm:+-DCMAKE_NM="$BATS_TEST_TMPDIR/$nm"}
        # CMake wraps an error's lines where the path's length takes them.
        grep -q -- "$want" <<<"$(tr -s ' \n' '  ' <"$log")" || { echo "$row: $(cat "$log")"; return 1; }
        if [ "$outcome" = refused ]; then
            [ "$status" -ne 0 ] || { echo "$row: configured"; return 1; }
        else
            grep -q "swapdemo mends libf2c's record cursor" "$log" || { echo "$row: no mend: $(cat "$log")"; return 1; }
        fi
    done
    # Refused in a build directory that has a program already: it is removed.
    run configure "$build" -DF2C_STATIC_LIBRARY="$BATS_TEST_TMPDIR/narrow.a"
    [ "$status" -ne 0 ] && [ ! -e "$build/swapdemo" ]
}

@test "-DSWAPDEMO_HARDENING=OFF leaves out every hardening flag, and the program is bound lazily" {
    build=$BATS_TEST_TMPDIR/build
    configure "$build" -DSWAPDEMO_HARDENING=OFF
    lines=" $(compile_command "$build") $(ninja -C "$build" -t commands swapdemo | tail -n 1) "
    for flag in -fPIE -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard \
        -D_FORTIFY_SOURCE=2 -pie -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack; do
        [[ $lines != *" $flag "* ]] || { echo "$flag in: $lines"; return 1; }
    done
    cmake --build "$build" --target swapdemo >"$log" || { cat "$log"; return 1; }
    dynamic=$(readelf -d "$build/swapdemo")
    if grep -E 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic"; then echo "bound at once"; return 1; fi
    "$build/swapdemo" | cmp - "$BATS_TEST_DIRNAME/listing.txt"
}

@test "make run writes the listing alone on stdout, the first time and every time after" {
    sources=$BATS_TEST_TMPDIR/sources
    mkdir "$sources"
    (cd "$SOURCE_DIR" && tar --exclude=./build -cf - .) | tar -C "$sources" -xf -
    for run in first second; do
        make -C "$sources" --no-print-directory run >"$BATS_TEST_TMPDIR/$run" 2>"$log" </dev/null || { cat "$log"; return 1; }
        cmp "$BATS_TEST_TMPDIR/$run" "$BATS_TEST_DIRNAME/listing.txt" || { echo "$run: $(cat -A "$BATS_TEST_TMPDIR/$run")"; return 1; }
    done
    [ ! -s "$log" ] || { echo "the second run said: $(cat "$log")"; return 1; }
}

@test "make alone builds the program and does nothing else; V=1 shows make's commands, configure's and the build's output and each test's; V=0 none of it" {
    sources=$BATS_TEST_TMPDIR/sources
    mkdir "$sources"
    (cd "$SOURCE_DIR" && tar --exclude=./build -cf - .) | tar -C "$sources" -xf -
    make -C "$sources" --no-print-directory V=1 >"$BATS_TEST_TMPDIR/out" 2>"$log" </dev/null || { cat "$log"; return 1; }
    out=$(cat "$BATS_TEST_TMPDIR/out")
    [[ $out == "scripts/deps run"$'\n'* && $out == *"-- Build files have been written to: $sources/build"* ]] || { echo "$out"; return 1; }
    grep -Eq -- ' -c [^ ]*/src/main\.cpp$' "$log" || { cat "$log"; return 1; }
    [ -x "$sources/build/swapdemo" ] && grep -qx 'BUILD_TESTING:BOOL=OFF' "$sources/build/CMakeCache.txt"
    [[ $out != *" A IS "* ]] || { echo "the program ran: $out"; return 1; }

    # make test and make ci, on a suite of one bats test in place of the
    # sources' own, which would run this one again.
    echo 'add_test(NAME stub COMMAND bats ${CMAKE_CURRENT_SOURCE_DIR}/stub.bats)' >"$sources/tests/CMakeLists.txt"
    echo '@test "a stub" { true; }' >"$sources/tests/stub.bats"
    # make's arguments#an ERE that no line of stdout and stderr may match#EREs that some line must match
    for row in "test#^(ok 1 |-- )#^100% tests passed" \
        "V=1 test##; ctest --preset default -V #^1: ok 1 a stub\$" \
        "ci CI_STEPS=run#^for step#^==> make ci: run\$#^ A IS  5\.600 AND B IS  2\.340\$#^make ci: all steps passed\$" \
        "V=1 ci CI_STEPS=run##^for step in run; do#^\./build/swapdemo\$"; do
        IFS='#' read -r args unwanted wanted <<<"$row"
        read -ra args <<<"$args"
        make -C "$sources" --no-print-directory "${args[@]}" >"$BATS_TEST_TMPDIR/out" 2>&1 </dev/null ||
            { echo "${args[*]}: $(cat "$BATS_TEST_TMPDIR/out")"; return 1; }
        [ -z "$unwanted" ] || ! grep -E -- "$unwanted" "$BATS_TEST_TMPDIR/out" || { echo "${args[*]}: said the above"; return 1; }
        IFS='#' read -ra wanted <<<"$wanted"
        for line in "${wanted[@]}"; do
            grep -Eq -- "$line" "$BATS_TEST_TMPDIR/out" || { echo "${args[*]}, no line $line: $(cat "$BATS_TEST_TMPDIR/out")"; return 1; }
        done
    done
}
