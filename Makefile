# Thin wrapper over CMake. `make run` serves the live cockpit on the default
# scenario, `make render` renders it into out/, `make test` builds and runs
# the test suite, `make e2e` runs the page in headless Chromium,
# `make flightgear-test` flies the cockpit with a live FlightGear.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SERVE_ARGS ?=
PACKAGES = cmake g++ make pkg-config libcairo2-dev libfontconfig-dev libfreetype-dev libpixman-1-dev \
           fonts-liberation2 nlohmann-json3-dev libcli11-dev googletest libgtest-dev zlib1g-dev
# The page test: Debian's Chromium, driven from Node (nodejs, npm).
E2E_PACKAGES = chromium
# The live FlightGear test: Debian's FlightGear, run headless under Xvfb.
FLIGHTGEAR_PACKAGES = flightgear xvfb xauth python3

.PHONY: all deps e2e-deps node-deps build run render test asan e2e flightgear-test bench bench-serve clean fuzz-deps fuzz soak stress

all: build

# Installs the Debian packages of $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq -o DPkg::Lock::Timeout=600 && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

# Node and npm may come from outside Debian (a newer Node): Debian's are
# installed only when the commands are absent. The npm packages are
# installed again whenever the lock file is newer than them.
e2e-deps:
	$(call install_missing,$(E2E_PACKAGES))
	@if ! command -v node >/dev/null || ! command -v npm >/dev/null; then $(MAKE) --no-print-directory node-deps; fi
	cd tests/e2e && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }

node-deps:
	$(call install_missing,nodejs npm)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@echo "Starting the live cockpit: open the address below in a browser (Ctrl-C stops)."
	./$(BUILD)/cockpit serve $(SERVE_ARGS)

render: build
	./$(BUILD)/cockpit render --out out

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCOCKPIT_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

e2e: build e2e-deps
	cd tests/e2e && COCKPIT_BINARY="$(abspath $(BUILD))/cockpit" npm test

# Google Benchmark; the medians go into the README's performance section.
bench: deps
	$(call install_missing,libbenchmark-dev)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target cockpit_bench
	./$(BUILD)/cockpit_bench --readme=README.md

# The live server with simulated pages on the approach; its CPU and each
# page's bytes go into the README's performance section.
bench-serve: build
	cmake --build $(BUILD) -j $(JOBS) --target cockpit_serve_bench
	./$(BUILD)/cockpit_serve_bench --readme=README.md

# Stops itself within 10 minutes whatever happens (the install before it
# is not timed: an interrupted dpkg would leave the machine broken).
flightgear-test: build
	$(call install_missing,$(FLIGHTGEAR_PACKAGES))
	BUILD=$(BUILD) timeout -k 10 600 python3 tests/flightgear/live_test.py --deadline 570

# Robustness. `make fuzz` builds the libFuzzer targets of tests/fuzz with
# clang under the address and undefined-behaviour sanitizers and runs each
# from its seed corpus for FUZZ_SECONDS (a finding fails it; the input is
# kept as $(FUZZ_BUILD)/<target>-crash-...). `make soak` runs SOAK_FRAMES
# frames of the approach with clicks and checks resident memory;
# `make stress` runs the server against slow, pipelining and non-reading
# clients beside a page for STRESS_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = gauge_frame gps_record click wire scenario flightgear_line flightgear_import
FUZZ_PACKAGES = clang libclang-rt-14-dev
SOAK_FRAMES ?= 5000
STRESS_SECONDS ?= 20

fuzz-deps:
	$(call install_missing,$(PACKAGES) $(FUZZ_PACKAGES))

fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOCKPIT_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  work=$(FUZZ_BUILD)/corpus-$$t; mkdir -p $$work; \
	  seeds=tests/fuzz/corpus/$$t; [ $$t = scenario ] && seeds="$$seeds scenarios"; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    ./$(FUZZ_BUILD)/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/$$t- $$work $$seeds > $(FUZZ_BUILD)/$$t.log 2>&1 \
	    || { tail -60 $(FUZZ_BUILD)/$$t.log; echo "fuzz: $$t FAILED"; exit 1; }; \
	  grep -E "stat::number_of_executed_units|cov:" $(FUZZ_BUILD)/$$t.log | tail -2; \
	done

soak: build
	./$(BUILD)/cockpit_soak $(SOAK_FRAMES)

stress: build
	./$(BUILD)/cockpit_stress $(STRESS_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# The Windows build: gauges.dll, cockpit.exe and the conformance host, from
# the same CMakeLists.txt, cross-compiled for i686 with mingw-w64
# (cmake/mingw-i686.cmake) into $(WIN_BUILD)/i686. Its bitmaps come from the
# Linux build's generator, so the Linux build comes first.
WIN_BUILD ?= build-win
WIN_PACKAGES = g++-mingw-w64-i686-posix libz-mingw-w64-dev
WIN_CMAKE = cmake -S . -B $(WIN_BUILD)/i686 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
            -DCOCKPIT_BITMAP_TOOL=$(abspath $(BUILD))/write_bitmaps
# Both builds under Wine against the Linux build.
WIN_TEST_PACKAGES = wine wine32:i386 wine64 python3-fonttools fonts-liberation2

.PHONY: windows windows-deps windows-module windows-test windows-test-deps windows-conformance

windows-deps:
	$(call install_missing,$(WIN_PACKAGES))

windows: windows-deps build
	$(WIN_CMAKE)
	cmake --build $(WIN_BUILD)/i686 -j $(JOBS) --target gauges_module cockpit

# The DLL alone, for the install folder.
windows-module: windows-deps build
	$(WIN_CMAKE)
	cmake --build $(WIN_BUILD)/i686 -j $(JOBS) --target gauges_module

windows-test-deps:
	@if ! dpkg --print-foreign-architectures | grep -qx i386; then \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO dpkg --add-architecture i386; \
	fi
	$(call install_missing,$(WIN_TEST_PACKAGES))

windows-test: windows windows-test-deps
	cmake --build $(WIN_BUILD)/i686 -j $(JOBS) --target conformance
	cmake --build $(BUILD) -j $(JOBS) --target windows_compare
	time tests/windows/run.sh $(BUILD) $(WIN_BUILD)

windows-conformance: windows windows-test-deps
	cmake --build $(WIN_BUILD)/i686 -j $(JOBS) --target conformance
	time tests/windows/conformance.sh $(BUILD) $(WIN_BUILD)

# The install folder: see dist.mk.
include dist.mk
