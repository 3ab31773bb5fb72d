# kestrvol: one set of sources, two builds.
#   build/native  64-bit Linux: kestrvol.so, the GoogleTests, the tools
#   build/win32   32-bit Windows (MinGW): kestrvol.dll and the plain runners,
#                 which run under Wine
#
#   make deps     check the tools; install what is missing (as root)
#   make build    configure and build both
#   make check    deps, build, ctest, the Windows cases under Wine and the
#                 artefact checks; ends with "N passed, N failed"
#   make demo     build natively and print the module's catalogue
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
  artefacts check demo clean wineprefix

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

artefacts:
	bash tests/check_artefacts.sh $(NATIVE)/kestrvol.so $(WINDOWS)/kestrvol.dll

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
	if [ $$windows = 1 ]; then step "windows tests under Wine" $(MAKE) --no-print-directory test-windows; \
	else skip "windows tests under Wine" "the windows build failed"; fi; \
	if [ $$native = 1 ] && [ $$windows = 1 ]; then step "artefacts" $(MAKE) --no-print-directory artefacts; \
	else skip "artefacts" "a build failed"; fi; \
	echo; \
	if [ $$failed != 0 ]; then echo "check: failed:$$failures"; fi; \
	summary="$$passed passed, $$failed failed"; \
	echo "$$summary" > $(BUILD)/check-summary; \
	echo "$$summary"; \
	[ $$failed = 0 ]

demo: build-native
	$(NATIVE)/bin/kestrvol-catalogue data/languages.msg

clean:
	rm -rf $(BUILD)
