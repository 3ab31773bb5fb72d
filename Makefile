# kestrvol: one set of sources, two builds.
#   build/native  64-bit Linux: kestrvol.so, the GoogleTests, the tools
#   build/win32   32-bit Windows (MinGW): kestrvol.dll and the plain runners,
#                 which run under Wine
#
#   make deps     check the tools; install what is missing (as root)
#   make build    configure and build both
#   make check    deps, build, ctest, the sanitizer builds, short fuzz runs,
#                 the Windows cases under Wine and the
#                 artefact checks; ends with "N passed, N failed"
#   make demo     build natively and show the formats on a few sample dates
#   make bench    release build in build/bench; the benchmark table against
#                 strftime, {fmt} and ICU, and callgrind instruction counts
#   make sanitize the native module, host and tests with ASan and UBSan in
#                 build/sanitize, and their ctest
#   make tsan     the thread test (eight threads of layout calls) with the
#                 module and host under ThreadSanitizer, in build/tsan
#   make fuzz     the libFuzzer programs (clang) in build/fuzz, each run for
#                 FUZZ_SECONDS (60) from the seeds and the regression inputs
#   make memcheck every native test program once under valgrind memcheck
#   make clean    remove build/

SHELL := /bin/bash
ROOT := $(CURDIR)
BUILD := build
NATIVE := $(BUILD)/native
WINDOWS := $(BUILD)/win32
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo

# Wine: a private 32-bit prefix inside build/, no debug chatter, and no
# Mono or Gecko install dialogs. Console programs need no display.
export WINEPREFIX := $(ROOT)/$(BUILD)/wineprefix
export WINEARCH := win32
export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=

# cmake --build runs its own make, which must not inherit this one's flags
# and level.
CMAKE_BUILD := env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build

APT_PACKAGES := g++-mingw-w64-i686 wine wine32:i386 libgtest-dev libbenchmark-dev \
  libfmt-dev cmake g++ valgrind clang-14 libclang-rt-14-dev libicu-dev

.PHONY: all deps build build-native build-win32 test-native test-windows \
  artefacts cli-cross cross-build check demo clean wineprefix

all: build

# Each check is "what: test command", run by bash.
define DEPS_CHECKS
cmake: command -v cmake
g++: command -v g++
i686-w64-mingw32-g++-win32: command -v i686-w64-mingw32-g++-win32
wine: command -v wine
wine32: dpkg-query -W -f='$${Status}' wine32:i386 2>/dev/null | grep -q 'ok installed'
gtest: test -f /usr/include/gtest/gtest.h
libbenchmark: test -f /usr/include/benchmark/benchmark.h
libfmt: test -f /usr/include/fmt/format.h
valgrind: command -v valgrind
clang-14: command -v clang-14
libclang-rt-14: compgen -G '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
libicu: test -f /usr/include/unicode/ucnv.h
endef
export DEPS_CHECKS

deps:
	@missing=0; \
	while IFS= read -r line; do \
	  [ -n "$$line" ] || continue; \
	  what=$${line%%:*}; test=$${line#*: }; \
	  if ! bash -c "$$test" >/dev/null 2>&1; then echo "deps: missing $$what"; missing=1; fi; \
	done <<< "$$DEPS_CHECKS"; \
	if [ $$missing = 0 ]; then echo "deps: all tools present"; exit 0; fi; \
	if [ "$$(id -u)" != 0 ]; then \
	  echo "deps: not root; install them with:"; \
	  echo "  sudo dpkg --add-architecture i386 && sudo apt-get update &&" \
	       "sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $(APT_PACKAGES)"; \
	  exit 1; \
	fi; \
	echo "deps: installing $(APT_PACKAGES)"; \
	dpkg --add-architecture i386 && apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $(APT_PACKAGES)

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

# The first start of Wine creates the prefix (a few seconds); wineserver -w
# waits until that is done.
wineprefix:
	@if [ ! -f "$(WINEPREFIX)/system.reg" ]; then \
	  echo "wine: creating the prefix $(WINEPREFIX)"; \
	  mkdir -p "$(WINEPREFIX)" && \
	  timeout 300 wineboot --init > "$(BUILD)/wineprefix.log" 2>&1 && wineserver -w || \
	  { cat "$(BUILD)/wineprefix.log"; exit 1; }; \
	fi

# The Windows build's tests, run as Windows programs under Wine against
# build/win32/kestrvol.dll (found next to the programs' folder): every
# GoogleTest program of the build, then the case runner on every case file.
test-windows: wineprefix
	@echo "wine: $$(wine --version) runs the programs of $(WINDOWS)/bin against $(WINDOWS)/kestrvol.dll"
	@status=0; \
	for t in $(WINDOWS)/bin/*_test.exe; do \
	  echo "wine: $$t"; \
	  env -u KESTRVOL_MODULE timeout 600 wine $$t --gtest_brief=1 || status=1; \
	done; \
	echo "wine: $(WINDOWS)/bin/case_runner.exe"; \
	env -u KESTRVOL_MODULE timeout 600 wine $(WINDOWS)/bin/case_runner.exe . || status=1; \
	exit $$status

# The tool's commands on both builds, compared byte for byte.
cli-cross: wineprefix
	env -u KESTRVOL_MODULE bash tests/cli_cross.sh

# The same random requests through kestrvol batch on both builds, with the
# bundled and with deliberately awkward language data: identical output.
CROSS_COUNT ?= 100000
cross-build: wineprefix
	env -u KESTRVOL_MODULE bash tests/cross_build.sh $(CROSS_COUNT)

artefacts:
	bash tests/check_artefacts.sh $(NATIVE)/kestrvol.so $(WINDOWS)/kestrvol.dll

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
FUZZ_TARGETS := language request parsers tool services
FUZZ_SECONDS ?= 60
# A fixed seed makes a run repeatable (make check uses one); empty: random.
FUZZ_SEED ?=
FUZZ_CHECK_SECONDS ?= 15

build-fuzz:
	$(if $(wildcard $(FUZZ)/CMakeCache.txt),,CC=clang-14 CXX=clang++-14 )cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKV_FUZZ=ON -DKV_TESTS=OFF
	$(CMAKE_BUILD) $(FUZZ) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS)) make_seeds
	$(FUZZ)/bin/make_seeds . $(FUZZ)/seeds

fuzz: build-fuzz
	@mkdir -p $(FUZZ)/findings; \
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t $(FUZZ)/seeds/$$t tests/fuzz_regressions/$$t; \
	  ( $(FUZZ)/bin/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	      $(if $(FUZZ_SEED),-seed=$(FUZZ_SEED)) \
	      -artifact_prefix=$(FUZZ)/findings/$$t- \
	      $(FUZZ)/corpus/$$t $(FUZZ)/seeds/$$t tests/fuzz_regressions/$$t \
	      > $(FUZZ)/$$t.log 2>&1; echo $$? > $(FUZZ)/$$t.status ) & \
	done; wait; \
	status=0; \
	for t in $(FUZZ_TARGETS); do \
	  runs=$$(sed -n 's/^stat::number_of_executed_units: *//p' $(FUZZ)/$$t.log); \
	  done_line=$$(grep -E '^#[0-9]+[[:space:]]+DONE' $(FUZZ)/$$t.log | tail -1); \
	  if [ "$$(cat $(FUZZ)/$$t.status)" = 0 ]; then \
	    echo "fuzz: $$t: $${runs:-0} runs, no finding; $${done_line#*DONE }"; \
	  else \
	    status=1; echo "fuzz: $$t: FINDING after $${runs:-?} runs (log $(FUZZ)/$$t.log):"; \
	    grep -E 'fuzz: |ERROR|SUMMARY|Test unit written' $(FUZZ)/$$t.log | head -8 | sed 's/^/  /'; \
	  fi; \
	done; \
	exit $$status

# Valgrind over the native suite: every GoogleTest program and the case
# runner, one at a time.
memcheck: build-native
	@status=0; \
	for t in $(NATIVE)/bin/*_test $(NATIVE)/bin/case_runner; do \
	  args=""; [ "$${t##*/}" = case_runner ] && args=.; \
	  echo "memcheck: $$t"; \
	  KESTRVOL_MODULE=$(ROOT)/$(NATIVE)/kestrvol.so valgrind -q --error-exitcode=1 \
	    --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
	    $$t $$args > $(BUILD)/memcheck-$${t##*/}.log 2>&1 \
	    && echo "memcheck: $${t##*/}: clean" \
	    || { status=1; echo "memcheck: $${t##*/}: FAILED"; tail -30 $(BUILD)/memcheck-$${t##*/}.log; }; \
	done; \
	exit $$status

# Every step runs even after an earlier one failed, except those that need
# a build that failed. The summary counts steps and is kept in
# build/check-summary for .ci/run.
check:
	@mkdir -p $(BUILD); passed=0; failed=0; failures=""; \
	step() { \
	  local name="$$1"; shift; \
	  echo; echo "==== $$name"; \
	  if "$$@"; then passed=$$((passed + 1)); echo "==== $$name: ok"; return 0; fi; \
	  failed=$$((failed + 1)); failures="$$failures [$$name]"; echo "==== $$name: FAILED"; return 1; \
	}; \
	skip() { failed=$$((failed + 1)); failures="$$failures [$$1]"; echo; echo "==== $$1: not run, $$2"; }; \
	step "deps" $(MAKE) --no-print-directory deps; \
	native=0; windows=0; \
	step "native build" $(MAKE) --no-print-directory build-native && native=1; \
	step "windows build (MinGW i686)" $(MAKE) --no-print-directory build-win32 && windows=1; \
	if [ $$native = 1 ]; then step "native tests (ctest)" $(MAKE) --no-print-directory test-native; \
	else skip "native tests (ctest)" "the native build failed"; fi; \
	step "sanitizer build and tests (ASan, UBSan)" $(MAKE) --no-print-directory sanitize; \
	step "thread test under ThreadSanitizer" $(MAKE) --no-print-directory tsan; \
	step "fuzzing ($(FUZZ_CHECK_SECONDS) s a target)" $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_CHECK_SECONDS) FUZZ_SEED=20261220; \
	if [ $$windows = 1 ]; then step "windows tests under Wine" $(MAKE) --no-print-directory test-windows; \
	else skip "windows tests under Wine" "the windows build failed"; fi; \
	if [ $$native = 1 ] && [ $$windows = 1 ]; then \
	  step "artefacts" $(MAKE) --no-print-directory artefacts; \
	  step "kestrvol on both builds" $(MAKE) --no-print-directory cli-cross; \
	  step "cross-build agreement ($(CROSS_COUNT) requests a data set)" $(MAKE) --no-print-directory cross-build; \
	else for s in "artefacts" "kestrvol on both builds" "cross-build agreement"; do skip "$$s" "a build failed"; done; fi; \
	echo; \
	if [ $$failed != 0 ]; then echo "check: failed:$$failures"; fi; \
	summary="$$passed passed, $$failed failed"; \
	echo "$$summary" > $(BUILD)/check-summary; \
	echo "$$summary"; \
	[ $$failed = 0 ]

# The benchmarks (bench/): a release build of their own, the hu_HU locale
# built into it for strftime and {fmt} (C locale when that cannot be done),
# the table, then the instruction counts under callgrind.
BENCH := $(BUILD)/bench
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true
BENCH_PACKAGES := cmake g++ libbenchmark-dev libfmt-dev libicu-dev valgrind locales

.PHONY: bench
bench:
	@need=""; \
	test -f /usr/include/benchmark/benchmark.h || need="$$need libbenchmark-dev"; \
	test -f /usr/include/fmt/chrono.h || need="$$need libfmt-dev"; \
	test -f /usr/include/unicode/smpdtfmt.h || need="$$need libicu-dev"; \
	command -v valgrind >/dev/null || need="$$need valgrind"; \
	test -f /usr/share/i18n/locales/hu_HU || need="$$need locales"; \
	if [ -n "$$need" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "bench: installing$$need"; apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $(BENCH_PACKAGES); \
	  else echo "bench: missing$$need (install them as root)"; fi; \
	fi
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON
	$(CMAKE_BUILD) $(BENCH) -j $(JOBS)
	@mkdir -p $(BENCH)/locale; \
	if [ ! -d $(BENCH)/locale/hu_HU.UTF-8 ]; then \
	  localedef -i hu_HU -f UTF-8 $(BENCH)/locale/hu_HU.UTF-8 >/dev/null 2>&1 || true; \
	fi; \
	if [ ! -d $(BENCH)/locale/hu_HU.UTF-8 ]; then \
	  echo "bench: could not build the hu_HU locale; strftime and {fmt} run in the C locale"; \
	fi
	LOCPATH=$(ROOT)/$(BENCH)/locale $(BENCH)/bin/kestrvol-bench $(BENCH_ARGS)
	bash bench/count_instructions.sh $(BENCH)

# A few fixed dates and date-times with the bundled Hungarian data, then
# one format at every width.
demo: build-native
	$(NATIVE)/bin/kestrvol show 2004-06-16 1848-03-15 2010-09-30T08:30:05 1999-12-31T23:59:59
	@echo
	$(NATIVE)/bin/kestrvol show --widths all --format HUNDFWKX 2010-09-16

clean:
	rm -rf $(BUILD)
