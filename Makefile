# kestrvol: one set of sources, two builds.
#   build/native  64-bit Linux: kestrvol.so, the tool, the GoogleTests and
#                 the case runner
#   build/win32   32-bit Windows (MinGW): kestrvol.dll, the tool, the same
#                 GoogleTests and the case runner, run under Wine
#
#   make deps         check the tools; install what is missing (as root)
#   make build        configure and build both
#   make check        every step below in turn (scripts/check.sh): deps, both
#                     builds, ctest, the sanitizer build, short fuzz runs from
#                     a fixed seed, the Windows tests under Wine, the artefact
#                     checks, the tool on both builds and the cross-build
#                     agreement; ends with "N passed, N failed"
#   make test-native  ctest in build/native
#   make test-windows the Windows GoogleTests and case runner under Wine
#   make artefacts    the module files' exports and imports
#   make cli-cross    the tool's commands on both builds, byte for byte
#   make cross-build  random requests through kestrvol batch on both builds
#   make sample-host-kit  the conformance kit through the sample host in C
#                     (sample_host/), natively against kestrvol.so and under
#                     Wine against kestrvol.dll: every request agrees
#   make demo         build the module and the tool natively (nothing else)
#                     and show the formats on a few dates
#   make bench        release builds in build/bench (native) and
#                     build/bench/win32 (MinGW); three runs of the benchmark
#                     table against strftime, {fmt}, ICU and the floors, the
#                     DLL beside the .so under Wine (cores swapped) and
#                     kestrvol batch's throughput on both builds, callgrind
#                     instruction counts; build/bench/results.json and the
#                     tables of docs/performance.md made from it; ends with
#                     one line on the targets of bench/targets.json
#   make sanitize     module, host and tests with ASan and UBSan in
#                     build/sanitize, and their ctest
#   make tsan         the thread test (eight threads of layout calls) with the
#                     module and host under ThreadSanitizer, in build/tsan
#   make fuzz         the libFuzzer programs (clang) in build/fuzz, each run
#                     for FUZZ_SECONDS (60) from the seeds and the regression
#                     inputs
#   make memcheck     every native test program once under valgrind memcheck
#   make release      the files that ship, in dist/ (scripts/release.sh): the
#                     stripped DLL and .so with their debug files, the tool,
#                     data, docs, an archive per platform and SHA256SUMS; then
#                     checked as shipped (artefact checks, every case under
#                     Wine and natively)
#   make dll          the stripped Windows module alone, in build/dll/ (CMake
#                     and MinGW only)
#   make reproducible two release builds from two folders, compared byte for
#                     byte
#   make clean        remove build/ and dist/
#
# Scripts the targets run: scripts/ (deps, check, bench, the Wine prefix)
# and tests/scripts/ (the tests that are shell programs).

SHELL := /bin/bash
ROOT := $(CURDIR)
BUILD := build
NATIVE := $(BUILD)/native
WINDOWS := $(BUILD)/win32
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo

# Wine: a private 32-bit prefix inside build/, no debug chatter, and no
# Mono or Gecko install dialogs. Console programs need no display. Each
# script that runs Windows programs starts one wineserver for the prefix
# before the first and stops it after the last (scripts/wine_session.sh),
# so that no program meets a server that is exiting.
export WINEPREFIX := $(ROOT)/$(BUILD)/wineprefix
export WINEARCH := win32
export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=

# cmake --build runs its own make, which must not inherit this one's flags
# and level.
CMAKE_BUILD := env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build

.PHONY: all deps build build-native build-win32 test-native test-windows \
  artefacts cli-cross cross-build check demo clean wineprefix

all: build

deps:
	@bash scripts/deps.sh

build: build-native build-win32

build-native:
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	$(CMAKE_BUILD) $(NATIVE) -j $(JOBS)

# The toolchain file is read at the first configure only; cmake keeps it.
build-win32:
	cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  $(if $(wildcard $(WINDOWS)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
	$(CMAKE_BUILD) $(WINDOWS) -j $(JOBS)

test-native:
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

# The private Wine prefix, created at the first start of Wine.
wineprefix:
	@bash scripts/wineprefix.sh $(BUILD)

# The Windows build's tests under Wine: every GoogleTest program of the
# build, then the case runner on every case file.
test-windows: wineprefix
	@bash tests/scripts/test_windows.sh $(WINDOWS)

# The tool's commands on both builds, compared byte for byte.
cli-cross: wineprefix
	env -u KESTRVOL_MODULE bash tests/scripts/cli_cross.sh

# The same random requests through kestrvol batch on both builds, with the
# bundled and with deliberately awkward language data: identical output.
CROSS_COUNT ?= 100000
cross-build: wineprefix
	env -u KESTRVOL_MODULE bash tests/scripts/cross_build.sh $(CROSS_COUNT)

# The conformance kit through the sample host of each build, against that
# build's module, with the tool of the same build writing the expected
# fields (sample_host/kit.sh).
.PHONY: sample-host-kit
sample-host-kit: wineprefix
	KIT_HOST=$(NATIVE)/bin/kestrvol-sample-host KIT_TOOL=$(NATIVE)/bin/kestrvol \
	  KIT_MODULE=$(NATIVE)/kestrvol.so bash sample_host/kit.sh
	KIT_HOST=$(WINDOWS)/bin/kestrvol-sample-host.exe KIT_TOOL=$(WINDOWS)/bin/kestrvol.exe \
	  KIT_MODULE=$(WINDOWS)/kestrvol.dll bash sample_host/kit.sh

artefacts:
	bash tests/scripts/check_artefacts.sh $(NATIVE)/kestrvol.so $(WINDOWS)/kestrvol.dll
	bash scripts/check_abi_doc.sh

# The release (scripts/release.sh, scripts/reproducible.sh).
.PHONY: release dll reproducible
release: wineprefix
	JOBS=$(JOBS) bash scripts/release.sh

dll:
	JOBS=$(JOBS) bash scripts/release.sh --dll-only

reproducible:
	JOBS=$(JOBS) bash scripts/reproducible.sh

# The sanitizer build: every report ends the program, and the leak check
# runs at each program's end.
SANITIZE := $(BUILD)/sanitize
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The thread test under ThreadSanitizer: the module, the host and the test
# instrumented in build/tsan; any report but the one tests/tsan.supp allows
# ends the run with a failure.
TSAN := $(BUILD)/tsan
TSAN_ENV := TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$(ROOT)/tests/tsan.supp"

.PHONY: tsan
tsan:
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKV_TSAN=ON
	$(CMAKE_BUILD) $(TSAN) -j $(JOBS) --target thread_test kestrvol
	KESTRVOL_MODULE=$(ROOT)/$(TSAN)/kestrvol.so $(TSAN_ENV) $(TSAN)/bin/thread_test --gtest_brief=1

.PHONY: sanitize build-sanitize test-sanitize fuzz build-fuzz memcheck
sanitize: build-sanitize test-sanitize

build-sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKV_SANITIZE=ON
	$(CMAKE_BUILD) $(SANITIZE) -j $(JOBS)

test-sanitize:
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)

# Fuzzing: clang with libFuzzer, the module instrumented and loaded from
# build/fuzz/kestrvol.so. Each target starts from the seeds (made from
# data/, tests/data/ and the case files) and from its regression inputs in
# tests/fuzz_regressions/; the corpus it grows is kept in build/fuzz/corpus
# and a failing input is written to build/fuzz/findings. The targets run
# side by side; make check runs them for FUZZ_CHECK_SECONDS each.
FUZZ := $(BUILD)/fuzz
FUZZ_TARGETS := language request parsers tool services check locale
FUZZ_SECONDS ?= 60
# A fixed seed makes a run repeatable (make check uses one); empty: random.
FUZZ_SEED ?=
FUZZ_CHECK_SECONDS ?= 15

build-fuzz:
	$(if $(wildcard $(FUZZ)/CMakeCache.txt),,CC=clang-14 CXX=clang++-14 )cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKV_FUZZ=ON -DKV_TESTS=OFF
	$(CMAKE_BUILD) $(FUZZ) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS)) make_seeds
	$(FUZZ)/bin/make_seeds . $(FUZZ)/seeds

fuzz: build-fuzz
	@bash tests/scripts/fuzz.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_SEED) -- $(FUZZ_TARGETS)

# Valgrind over the native suite: every GoogleTest program and the case
# runner, one at a time.
memcheck: build-native
	@bash tests/scripts/memcheck.sh $(NATIVE) $(BUILD)

# Every step runs even after an earlier one failed, except those that need
# a build that failed (scripts/check.sh). The summary counts steps and is
# kept in build/check-summary for .ci/run.
check:
	@MAKE="$(MAKE)" bash scripts/check.sh $(BUILD) $(FUZZ_CHECK_SECONDS) 20261220 $(CROSS_COUNT)

# The benchmarks (bench/): a release build of their own and a Windows one,
# the hu_HU locale built into it for strftime and {fmt} (C locale when that
# cannot be done), the table, the DLL and the .so side by side, the
# instruction counts under callgrind, kestrvol batch on both builds, then
# build/bench/results.json and docs/performance.md's tables
# (scripts/bench.sh).
BENCH := $(BUILD)/bench
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true

.PHONY: bench
bench:
	bash scripts/bench.sh $(BENCH) $(JOBS) $(BENCH_ARGS)

# A few fixed dates and date-times with the bundled Hungarian data, then
# one format at every width, then every month and weekday of the data.
# Builds only what it runs: the module, the tool and the bundled data.
DEMO_TARGETS := kestrvol kestrvol-cli kestrvol-data
demo:
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	$(CMAKE_BUILD) $(NATIVE) -j $(JOBS) --target $(DEMO_TARGETS)
	$(NATIVE)/bin/kestrvol show 2004-06-16 1848-03-15 2010-09-30T08:30:05 1999-12-31T23:59:59
	@echo
	$(NATIVE)/bin/kestrvol show --widths all --format HUNDFWKX 2010-09-16
	@echo
	$(NATIVE)/bin/kestrvol show --sample --format HUNDFWKX --width 31

clean:
	rm -rf $(BUILD) dist
