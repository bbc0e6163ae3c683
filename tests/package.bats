#!/usr/bin/env bats
# The Debian package as dpkg would unpack it.

setup() {
    : "${DEB:?set DEB to the .deb under test}" "${BUILD_DIR:?set BUILD_DIR to the build that made the package}" \
        "${SOURCE_DIR:?set SOURCE_DIR to the sources}"
    dpkg-deb -x "$DEB" "$BATS_TEST_TMPDIR/root"
    root=$BATS_TEST_TMPDIR/root
    # How the build links libf2c, as configure resolved it: static or shared.
    link=$(sed -n 's/^SWAPDEMO_F2C_LINK:INTERNAL=//p' "$BUILD_DIR/CMakeCache.txt")
    [[ $link =~ ^(static|shared)$ ]] || { echo "no libf2c link in $BUILD_DIR/CMakeCache.txt"; return 1; }
}

# Whether DEB_BUILD_OPTIONS asks for nostrip.
nostrip() { # DEB_BUILD_OPTIONS
    [[ " $1 " == *" nostrip "* ]]
}

# lintian, any error fatal; but the unstripped binary that nostrip asks for.
lint() { # DEB DEB_BUILD_OPTIONS
    local expected=()
    if nostrip "$2"; then expected=(--suppress-tags unstripped-binary-or-object); fi
    lintian --fail-on error "${expected[@]}" "$1"
}

# Each member of a .deb's data as MODE PATH, with the directories' modes.
modes() {
    dpkg-deb -c "$1" | awk '{ print $1, $NF }'
}

@test "lintian reports no error" {
    lint "$DEB" "${DEB_BUILD_OPTIONS:-}"
}

@test "the package holds the program, its compressed manual and docs, copyright and changelog" {
    [ "$(cd "$root" && find . -type f | sort)" = "$(printf '%s\n' ./usr/bin/swapdemo \
        ./usr/share/doc/swapdemo/README.md.gz ./usr/share/doc/swapdemo/changelog.gz \
        ./usr/share/doc/swapdemo/copyright ./usr/share/man/man1/swapdemo.1.gz)" ]
    zcat "$root/usr/share/man/man1/swapdemo.1.gz" | grep -q '^\.SH EXIT STATUS'
    zcat "$root/usr/share/doc/swapdemo/changelog.gz" | head -n 1 | grep -q "^swapdemo ($(dpkg-deb -f "$DEB" Version))"
}

@test "copyright: the binary's licences, and libf2c's notice where libf2c is linked in" {
    copyright=$root/usr/share/doc/swapdemo/copyright
    # static: the binary holds libf2c's code, under its notice; shared: none of it.
    # The number of License: lines counts the Files: paragraph's and one for each licence.
    if [ "$link" = static ]; then licences="Expat and ATT" how="linked statically with libf2c" lines=3; else
        licences=Expat how="linked with the shared library of libf2c" lines=2
    fi
    grep -q "^Comment: /usr/bin/swapdemo is $how" "$copyright" || { cat "$copyright"; return 1; }
    # The Files: paragraph covering the binary, then a stand-alone paragraph for each licence it names.
    [ "$(awk '/^Files: \*$/ { files = 1 } files && /^License:/ { print; exit }' "$copyright")" = "License: $licences" ]
    for licence in ${licences// and / }; do # a paragraph that begins with it, and its text
        awk -v RS= -v first="License: $licence" 'index($0, first "\n ") == 1 { found = 1 } END { exit !found }' "$copyright" ||
            { echo "no paragraph for $licence"; return 1; }
    done
    [ "$(grep -c '^Files:' "$copyright")" -eq 1 ]
    [ "$(grep -c '^License:' "$copyright")" -eq "$lines" ]
}

@test "the packaged program is stripped of its symbols and the compiler's notes (unless DEB_BUILD_OPTIONS says nostrip), depends on what it links, and runs" {
    sections=$(readelf -S "$root/usr/bin/swapdemo" | grep -ow -e '\.symtab' -e '\.comment' | sort | paste -sd ' ') || true
    if nostrip "${DEB_BUILD_OPTIONS:-}"; then
        [[ $sections == *.symtab* ]] || { echo "nostrip, but the symbols are gone"; return 1; }
    else
        [ -z "$sections" ] || { echo "not stripped: $sections"; return 1; }
    fi
    # Depends as dpkg-shlibdeps gives it: the C library alone, or libf2c2 beside it.
    needed=$(readelf -d "$root/usr/bin/swapdemo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | paste -sd ' ')
    depends=$(dpkg-deb -f "$DEB" Depends)
    if [ "$link" = static ]; then
        [ "$needed" = libc.so.6 ] && [[ $depends =~ ^libc6\ \([^\)]*\)$ ]]
    else
        [ "$needed" = "libc.so.6 libf2c.so.2" ] && [[ $depends =~ ^libc6\ \([^\)]*\),\ libf2c2\ \([^\)]*\)$ ]]
    fi || { echo "$link: needs $needed, depends on $depends"; return 1; }
    "$root/usr/bin/swapdemo" >"$BATS_TEST_TMPDIR/out"
    cmp "$BATS_TEST_TMPDIR/out" "$BATS_TEST_DIRNAME/listing.txt"
}

@test "a plain cpack under umask 077 with DEB_BUILD_OPTIONS=nostrip: 0755 directories, 0644 files, symbols kept, and no lintian error but that one" {
    out=$BATS_TEST_TMPDIR/cpack
    (umask 077 && cd "$BUILD_DIR" && DEB_BUILD_OPTIONS="parallel=2 nostrip" cpack -B "$out") >"$BATS_TEST_TMPDIR/log" 2>&1 ||
        { cat "$BATS_TEST_TMPDIR/log"; return 1; }
    deb=$(echo "$out"/swapdemo_*.deb)
    modes "$deb" >"$BATS_TEST_TMPDIR/modes"
    odd=$(grep -Ev '^(drwxr-xr-x .*/|-rw-r--r-- .*[^/]|-rwxr-xr-x \./usr/bin/swapdemo)$' "$BATS_TEST_TMPDIR/modes") || true
    [ -z "$odd" ] || { echo "$odd"; return 1; }
    [ "$(modes "$deb")" = "$(modes "$DEB")" ]
    dpkg-deb -x "$deb" "$BATS_TEST_TMPDIR/unstripped"
    readelf -S "$BATS_TEST_TMPDIR/unstripped/usr/bin/swapdemo" | grep -qw .symtab
    lint "$deb" "parallel=2 nostrip"
}

@test "SOURCE_DATE_EPOCH set when the package is made dates every member and the manual; unset, the date that configure took" {
    configured=$(sed -n 's/^ *set(ENV{SOURCE_DATE_EPOCH} \([0-9]*\))$/\1/p' "$BUILD_DIR/cpack-project.cmake")
    [ -n "$configured" ]
    for epoch in 1700000000 ""; do
        out=$BATS_TEST_TMPDIR/cpack-$epoch
        (cd "$BUILD_DIR" && if [ -n "$epoch" ]; then export SOURCE_DATE_EPOCH=$epoch; else unset SOURCE_DATE_EPOCH; fi &&
            cpack -B "$out") >"$BATS_TEST_TMPDIR/log" 2>&1 || { cat "$BATS_TEST_TMPDIR/log"; return 1; }
        deb=$(echo "$out"/swapdemo_*.deb)
        want=$(date -u -d "@${epoch:-$configured}" '+%F %T')
        dates=$(for part in --ctrl-tarfile --fsys-tarfile; do dpkg-deb "$part" "$deb" | TZ=UTC tar -tv --full-time; done |
            awk '{ print $4, $5 }' | sort -u)
        [ "$dates" = "$want" ] || { echo "${epoch:-unset}: members dated $dates, not $want"; return 1; }
        dpkg-deb -x "$deb" "$out/root"
        zcat "$out/root/usr/share/man/man1/swapdemo.1.gz" | grep -qx "\.TH SWAPDEMO 1 ${want% *} .*" ||
            { echo "${epoch:-unset}: $(zcat "$out/root/usr/share/man/man1/swapdemo.1.gz" | head -n 1)"; return 1; }
    done
}

@test "SWAPDEMO_MAINTAINER is the package's Maintainer" {
    build=$BATS_TEST_TMPDIR/build
    (cd "$SOURCE_DIR" && cmake --preset default -B "$build" -DSWAPDEMO_MAINTAINER="A Packager <packager@example.net>" &&
        cmake --build "$build" --target package) >"$BATS_TEST_TMPDIR/log" 2>&1 || { cat "$BATS_TEST_TMPDIR/log"; return 1; }
    [ "$(dpkg-deb -f "$build"/swapdemo_*.deb Maintainer)" = "A Packager <packager@example.net>" ]
}
