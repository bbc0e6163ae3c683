# The front door. Each target that builds, tests or packages first installs
# the Debian packages it needs and lacks (scripts/deps; make deps installs all
# of them). Quiet by default: a target prints what it exists to print (the
# listing, ctest's lines for each test and its summary, the package's path,
# a report) and the build's warnings; a step that fails shows what its tool
# said (configure's error messages first, the compiler's, a failed test's
# output), and make its own line for the failure. V=1 echoes each command of
# the recipes, shows the build's full command lines and the output that
# scripts/quiet keeps in a log at V=0 (configure's, CPack's, clang-tidy's,
# the package tests'), and runs ctest with -V: each test's command,
# environment and output.
# Under pipefail a reader that stops early (grep -q, head) can make its
# writer's SIGPIPE the pipeline's status: readers here read to the end.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
VERBOSE := $(filter-out 0,$(V))
Q := $(if $(VERBOSE),,@)
# The scripts read V from the environment, where make puts it; scripts/quiet
# LOG COMMAND keeps COMMAND's output in LOG, and shows it on a failure.
# build ARGS: cmake --build ARGS, its output on stderr; quiet, nothing but a
# failure's and the compiler's warnings: not ninja 1.11's "no work to do",
# which it says even with --quiet, nor the status lines of CMake's re-run.
build = cmake --build $(1) $(if $(VERBOSE),--verbose,-- --quiet | { grep -Evx 'ninja: no work to do\.|-- .*' || true; }) >&2
SOURCES := $(wildcard src/*.cpp src/*.hpp tests/*.cpp)
# Configures build/ with the default preset and the tests ON or OFF, unless
# it is already configured so; `configured` leaves any configured build/ be.
configure = grep -qsx 'BUILD_TESTING:BOOL=$(1)' build/CMakeCache.txt || scripts/quiet build/configure.log cmake --preset default -DBUILD_TESTING=$(1)
configured = [ -f build/CMakeCache.txt ] || $(call configure,OFF)

.PHONY: all deps run test build-tests ci sanitize clang shared static lint format format-check \
	bench package package-shared reproducible dist distcheck debian13 cross arm64 system arm64-system systems systems-all clean

# Builds the program alone, in a build/ configured any way. What the build
# says goes to stderr, so that make run's stdout is the listing alone.
all:
	$(Q)scripts/deps run
	$(Q)$(configured)
	$(Q)$(call build,build --target swapdemo)

run: all
	$(Q)./build/swapdemo

deps:
	$(Q)scripts/deps run test ci package dist debian13 cross $(CROSS_$(CODENAME)) system

# A ctest preset's run, then a line for each bats test that it skipped.
ctest = status=0; ctest --preset $(1) $(if $(VERBOSE),-V) || status=$$?; scripts/skipped $(2); exit $$status

test: build-tests
	$(Q)$(call ctest,default,build)

# build/ configured with the tests, and built; no test runs.
build-tests:
	$(Q)scripts/deps run test
	$(Q)$(call configure,ON)
	$(Q)$(call build,build)

# Everything CI checks, in order; the first failure stops the run. debian13
# runs the others and the cross builds of Debian 13 in a Debian 13 chroot;
# cross-ARCH is make cross ARCH=ARCH, for each architecture of this release;
# systems runs make run and make test (no configure suite) on an emulated
# system of each architecture in SYSTEMS, all at once.
CODENAME := $(shell . /etc/os-release && echo "$$VERSION_CODENAME")
CROSS_bookworm := i386 armhf arm64 armel mips64el mipsel ppc64el s390x
CROSS_trixie := i386 armhf armel riscv64 ppc64el s390x arm64
SYSTEMS := arm64 armhf
CI_LOCAL := test sanitize clang shared static lint format-check package package-shared reproducible bench distcheck
CI_STEPS := $(CI_LOCAL) debian13 $(addprefix cross-,$(CROSS_$(CODENAME))) systems
ci:
	$(Q)for step in $(CI_STEPS); do \
	    echo "==> make ci: $$step"; \
	    $(MAKE) --no-print-directory $$step || { echo "make ci: step '$$step' failed" >&2; exit 1; }; \
	done; \
	echo "make ci: all steps passed"

sanitize clang shared static:
	$(Q)scripts/deps run test $(if $(filter clang,$@),ci)
	$(Q)scripts/quiet build/$@/configure.log cmake --preset $@
	$(Q)$(call build,--preset $@)
	$(Q)$(call ctest,$@,build/$@)

# cppcheck analyses every branch where it can be asked to (2.11 and later).
lint: build-tests
	$(Q)scripts/deps ci
	$(Q)scripts/quiet build/clang-tidy.log clang-tidy -p build --quiet $(filter %.cpp,$(SOURCES))
	$(Q)cppcheck $$(cppcheck --help | grep -- --check-level >/dev/null && echo --check-level=exhaustive) \
	    --enable=all --inline-suppr --error-exitcode=1 --std=c++17 --language=c++ \
	    --library=googletest -I src --suppress=missingIncludeSystem --suppress='unusedFunction:tests/*' \
	    -q src tests

format format-check:
	$(Q)scripts/deps ci
	$(Q)clang-format $(if $(filter format,$@),-i,--dry-run --Werror) $(SOURCES)

# Start-up cost of one run beside its peers and the floor (bench/).
bench: build-tests
	$(Q)scripts/deps ci
	$(Q)scripts/bench

# build/swapdemo_<version>_<arch>.deb from build/ as configured, checked
# (scripts/package); package-shared, the same with libf2c.so, in
# build/package-shared.
package:
	$(Q)scripts/deps run package
	$(Q)$(configured)
	$(Q)scripts/package build
package-shared:
	$(Q)scripts/deps run package
	$(Q)scripts/quiet build/package-shared/configure.log cmake --preset default -B build/package-shared -DSWAPDEMO_STATIC_F2C=OFF
	$(Q)scripts/package build/package-shared

# The same .deb from two clones at other paths, with other umasks, time zones
# and locales, and from the release tarball, built one after the other.
reproducible:
	$(Q)scripts/deps run package dist
	$(Q)scripts/reproducible

# build/swapdemo-<version>.tar.gz from the committed tree, and a check that it
# builds, passes its tests and installs on its own.
dist:
	$(Q)scripts/deps dist
	$(Q)scripts/dist
distcheck:
	$(Q)scripts/deps run test dist
	$(Q)scripts/distcheck

debian13:
	$(Q)scripts/deps debian13
	$(Q)scripts/chroot trixie ci CI_STEPS="$(CI_LOCAL) $(addprefix cross-,$(CROSS_trixie))" $(if $(VERBOSE),V=1)

# make cross ARCH=A: the default build with its tests, cross-built for the
# Debian architecture A in build/A, and the tests run under qemu-user.
cross: cross-$(ARCH)
cross-:
	$(Q)echo "make cross: name the Debian architecture, as ARCH=i386 (one of: $(CROSS_$(CODENAME)))" >&2; exit 2
cross-%: export ARCH = $*
cross-%:
	$(Q)$(if $(filter $*,$(CROSS_$(CODENAME))),:,echo "make cross: no architecture '$*' in Debian $(CODENAME) (one of: $(CROSS_$(CODENAME)))" >&2; exit 2)
	$(Q)scripts/deps run test cross $*
	$(Q)scripts/sysroot $* build/sysroot/$*
	$(Q)scripts/quiet build/$*/configure.log cmake --preset cross
	$(Q)$(call build,build/$*)
	$(Q)$(call ctest,cross,build/$*)
arm64: cross-arm64

# make system ARCH=A: make run and make test, but for the configure suite,
# on an emulated Debian system of the architecture A, one of SYSTEMS_ALL,
# prepared once and kept in the cache (scripts/system, a row for each).
# system-A is the same; arm64-system is system-arm64.
SYSTEMS_ALL := $(shell scripts/system --list)
system:
	$(Q)scripts/deps system
	$(Q)scripts/system $(ARCH)
system-%:
	$(Q)$(MAKE) --no-print-directory system ARCH=$*
arm64-system: system-arm64
# make systems: each of SYSTEMS at once (make systems SYSTEMS="A B" for any
# set); systems-all, every one. An emulated system keeps about one CPU busy
# for most of its run (one test at a time): two at once on two CPUs take
# less than one after the other. Each one's output comes whole.
systems:
	$(Q)$(MAKE) --no-print-directory -j$(words $(SYSTEMS)) --output-sync=target $(addprefix system-,$(SYSTEMS))
systems-all:
	$(Q)$(MAKE) --no-print-directory systems SYSTEMS="$(SYSTEMS_ALL)"

clean:
	$(Q)rm -rf build
