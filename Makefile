# The commands of the README:
#   make run     builds the software and starts it
#   make test    builds everything and runs every test under Wine
#   make test32  on a machine that runs 32-bit programs: the tests of the
#                shipped i686 form, in a 32-bit Wine prefix
# and, by hand, make bench: start and repaint times next to a plain dialog, and
# make crash-sweep: the format job's whole crash sweep (run it before a change to
# the job lands).
# Each installs what is missing on a Debian machine first.
BUILD ?= build
# The shipped programs are 32-bit; the kernel of these machines has its 32-bit
# emulation switched off, so no i686 program (Wine's 32-bit loader included)
# starts here. Tests and `make run` use an x86-64 build of the same sources, and
# `make test` also builds the 32-bit programs and compiles the 32-bit test code
# (check32), to keep both building.
BUILD32 ?= $(BUILD)-i686
JOBS  ?= $(shell nproc)
CTEST_ARGS ?=

PACKAGES := g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev \
  binutils-mingw-w64-i686 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
  mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 wine wine64 xvfb xauth fonts-wine \
  imagemagick dosfstools mtools fusefat googletest cmake make g++

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
STAMP = @echo "== $(1): $$(date +%T)"

.PHONY: all deps configure build build32 check32 test test32 run bench crash-sweep format clean
BENCH_ARGS ?=
all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake

$(BUILD32)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD32) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build32: deps $(BUILD32)/CMakeCache.txt
	@if grep -q '^QV_NO_TESTS:BOOL=ON' $(BUILD32)/CMakeCache.txt; then cmake $(BUILD32) -DQV_NO_TESTS=OFF; fi
	cmake --build $(BUILD32) -j $(JOBS)

# The 32-bit form as `make test` keeps it building on every machine: the
# programs built and linked, the test code compiled for its warnings and
# errors only (build32 also builds and links the test programs).
check32: deps $(BUILD32)/CMakeCache.txt
	@if grep -q '^QV_NO_TESTS:BOOL=ON' $(BUILD32)/CMakeCache.txt; then cmake $(BUILD32) -DQV_NO_TESTS=OFF; fi
	cmake --build $(BUILD32) -j $(JOBS) --target qv_programs
	tools/check-sources $(BUILD32) $(JOBS)

# The configure step runs one compiler check after another and leaves the
# other processors idle: the 32-bit check's own configure step and the Wine
# prefix (Wine's first start takes some twenty seconds, most of them waiting)
# start beside it. The 32-bit check (check32) goes on beside the build and the
# tests, at a lower priority: it takes the processors the others leave idle
# (the last links, the tests waiting for their windows). Its output goes to
# $(BUILD32).log and is shown when it fails or warns.
test:
	$(call STAMP,install)
	@$(MAKE) --no-print-directory deps
	$(call STAMP,build)
	@{ nice -n 10 $(MAKE) --no-print-directory check32 >$(BUILD32).log 2>&1; r=$$?; \
	   echo "== 32-bit build done: $$(date +%T)"; exit $$r; } & build32=$$!; \
	mkdir -p $(BUILD); \
	tools/wine-run --prefix $(BUILD)/wineprefix --session true >$(BUILD)-prefix.log 2>&1 & prefix=$$!; \
	$(MAKE) --no-print-directory configure && $(MAKE) --no-print-directory build; rc=$$?; wait $$prefix; \
	if [ $$rc = 0 ]; then \
	  echo "== tests and the 32-bit build: $$(date +%T)"; \
	  tools/wine-run --prefix $(BUILD)/wineprefix --session \
	    ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_ARGS); \
	  rc=$$?; echo "== tests done: $$(date +%T)"; tools/screenshots-to-png $(BUILD)/screenshots; \
	fi; \
	if ! wait $$build32; then \
	  echo "the 32-bit build failed ($(BUILD32).log):"; grep -E 'error|Error|check-sources' $(BUILD32).log | head -n 40; rc=1; \
	elif grep -qE '^[^ ]+:[0-9]+:[0-9]+: warning:' $(BUILD32).log; then \
	  echo "the 32-bit build warns ($(BUILD32).log):"; grep -A3 -E '^[^ ]+:[0-9]+:[0-9]+: warning:' $(BUILD32).log | head -n 40; rc=1; \
	fi; exit $$rc
	$(call STAMP,done)

# The i686 build's own tests, where the host runs 32-bit code: Wine's 32-bit
# loader and server (wine32:i386) and a WINEARCH=win32 prefix. Elsewhere it
# stops before installing anything.
test32:
	$(if $(shell tools/runs-32bit && echo yes),,$(error this machine runs no 32-bit programs))
	$(call STAMP,install)
	@$(MAKE) --no-print-directory deps
	@dpkg -s wine32:i386 >/dev/null 2>&1 || { \
	  $(SUDO) dpkg --add-architecture i386 && $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends wine32:i386; }
	$(call STAMP,build 32-bit)
	@$(MAKE) --no-print-directory build32
	$(call STAMP,tests 32-bit)
	QV_WINEARCH=win32 tools/wine-run --prefix $(BUILD32)/wineprefix --session \
	  ctest --test-dir $(BUILD32) --output-on-failure -j $(JOBS) $(CTEST_ARGS); \
	  rc=$$?; tools/screenshots-to-png $(BUILD32)/screenshots; exit $$rc
	$(call STAMP,done)

run: build
	tools/run-software $(BUILD)

bench: build
	tools/wine-run --prefix $(BUILD)/wineprefix --session bench/run-bench $(BUILD) $(BENCH_ARGS)

# The crash sweep of the format job at every counted step of every row (make test
# runs the first and last of each run of like steps and a stride over the rest).
crash-sweep: build
	QV_CRASH_SWEEP=all tools/wine-run --prefix $(BUILD)/wineprefix --session \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -R '^manager_crash_' $(CTEST_ARGS)

format:
	find . -path ./$(BUILD) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | \
	  grep -v '^./build' | xargs -r clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD32)
