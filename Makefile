# The front door: make run, make test, make ci. Each installs what is missing
# first (make deps).
PACKAGES := cmake g++ gcc make binutils libf2c2-dev libgtest-dev bats \
	clang clang-tidy clang-format cppcheck valgrind time \
	man-db dpkg-dev lintian
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
SOURCES := $(wildcard src/*.cpp src/*.hpp tests/*.cpp)
export DEBIAN_FRONTEND := noninteractive

.PHONY: deps build run test ci sanitize clang own-entry static memcheck lint format format-check bench package clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	[ -z "$$missing" ] && exit 0; \
	if ! command -v apt-get >/dev/null; then \
	    echo "make deps: no apt-get here; install these packages by hand:" $$missing >&2; exit 1; fi; \
	echo "make deps: installing" $$missing; \
	$(SUDO) apt-get update -qq && $(SUDO) apt-get install -y -qq $$missing

build: deps
	cmake --preset default
	cmake --build --preset default

run: build
	./build/swapdemo

test: build
	ctest --preset default

# Everything CI checks, in order; the first failure stops the run.
CI_STEPS := test sanitize clang own-entry static memcheck lint format-check package bench
ci:
	@for step in $(CI_STEPS); do \
	    echo "==> make ci: $$step"; \
	    $(MAKE) --no-print-directory $$step || { echo "make ci: step '$$step' failed" >&2; exit 1; }; \
	done; \
	echo "make ci: all steps passed"

sanitize clang own-entry static: deps
	cmake --preset $@
	cmake --build --preset $@
	ctest --preset $@

memcheck: build
	ctest --preset memcheck

lint: build
	clang-tidy -p build --quiet $(filter %.cpp,$(SOURCES))
	cppcheck --enable=all --inline-suppr --error-exitcode=1 --std=c++17 --language=c++ \
	    --library=googletest -I src --suppress=missingIncludeSystem --suppress='unusedFunction:tests/*' \
	    -q src tests

# Start-up cost beside the peers and the floor; measures, asserts nothing.
bench: deps
	bench/run

# build/swapdemo_<version>_<arch>.deb, checked by lintian and unpacked.
package: build
	rm -f build/swapdemo_*.deb # so that the glob below names this build's alone
	cmake --build --preset default --target package
	lintian --fail-on error build/swapdemo_*.deb
	DEB=$$(echo build/swapdemo_*.deb) bats tests/package.bats

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
