# wex: `make run` and `make test` do every set-up step on a fresh Debian
# machine (as root): missing packages are installed, then wex is built.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
VALGRIND_BUILD ?= build-valgrind
JOBS        ?= $(shell nproc)

# Build and run: compiler, CMake, curses, GoogleTest and Google Benchmark,
# and the archivers the archive panels run (7z for ZIP, bsdtar for LHA,
# 7z, RAR, ISO, cpio and zstd/lz4 tar, GNU tar with its compressors). Tests
# also need tmux, zip, python3 (binds the socket of the hostile tree), ps
# (procps), clang's libFuzzer and, for test-valgrind, valgrind.
PACKAGES := build-essential cmake pkg-config libncurses-dev libgtest-dev libgmock-dev \
            libbenchmark-dev p7zip-full libarchive-tools tar gzip bzip2 xz-utils \
            tmux zip python3 procps clang libclang-rt-14-dev valgrind

.PHONY: all deps build run test test-unit test-sanitize test-valgrind test-fuzz bench clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" != 0 ]; then echo "wex needs these Debian packages:$$missing (run make as root)"; exit 1; fi; \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: deps build
	./$(BUILD)/wex

test: deps build test-unit test-fuzz

test-unit:
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DWEX_SANITIZE=ON -DWEX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The end-to-end tests with wex under valgrind: any error it counts fails
# the test (tests/e2e/run_e2e.sh). Slow, so the time limits are longer.
test-valgrind: deps
	cmake -S . -B $(VALGRIND_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEX_BENCH=OFF -DWEX_E2E_TIMEOUT_SCALE=10
	cmake --build $(VALGRIND_BUILD) -j$(JOBS) --target wex
	WEX_WRAPPER="valgrind --error-exitcode=99" ctest --test-dir $(VALGRIND_BUILD) -L e2e --output-on-failure

test-fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEX_FUZZ=ON -DWEX_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j$(JOBS)

bench: deps build
	./bench/run_all.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(VALGRIND_BUILD)
