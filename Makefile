# The front door: make run, make test. Each installs what is missing first.
PACKAGES := cmake g++ make libf2c2-dev libgtest-dev bats
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
export DEBIAN_FRONTEND := noninteractive

.PHONY: deps build run test clean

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

clean:
	rm -rf build
