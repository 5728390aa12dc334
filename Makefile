# make run   — install what is missing, build optimised, start Vorna on its local store
# make test  — install what is missing, build with sanitizers, run every test
# make bench — install what is missing, build optimised, run every benchmark
# make fuzz  — install what is missing, build the fuzz targets, fuzz each for FUZZ_SECONDS
# make e2e   — install what is missing, build the optimised program and the fakes, drive them end to
#              end on private desktops (scripts/e2e.sh)
# make soak  — install what is missing, build the sync tests with sanitizers, run the convergence
#              test with new seeds and every fault kind for SOAK_SECONDS
JOBS ?= $(shell nproc)
# What the end-to-end test starts: the optimised program and the local fakes.
E2E_PROGRAMS = vorna vorna-fake-cloud vorna-fake-assistant
SOAK_SECONDS ?= 1800

.PHONY: setup run test test-dev test-tsan bench fuzz soak e2e build-release clean

setup:
	@bash scripts/setup.sh

build-release: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

run: build-release
	./build/release/app/vorna

# The optimised program that `make run` starts is built here too, by the same compiler as the tests,
# and the end-to-end test drives that program after the other tests pass.
test: setup
	@cmake --preset dev >/dev/null
	@cmake --preset tsan >/dev/null
	@cmake --preset release >/dev/null
	@bash scripts/build-tests.sh $(JOBS)
	@cmake --build --preset release -j $(JOBS) --target $(E2E_PROGRAMS)
	@ctest --preset tsan -j $(JOBS)
	@ctest --preset dev -j $(JOBS)
	@bash scripts/e2e.sh build/release

# Every bench runs, also after one fails; then the table of every goal line, met or missed. The
# target fails only when a bench could not run to its end, and names those.
bench: build-release
	@bash scripts/bench.sh

# The optimised program as a user starts it, with the fake cloud and assistant: sign-up, sign-in on a
# second data folder, sync, sign-out, the assistant, quit. A failure names its step and leaves
# screenshots and the programs' output in build/e2e/.
e2e: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target $(E2E_PROGRAMS)
	@bash scripts/e2e.sh build/release

# Never part of `make test`, which only replays the committed corpora (fuzz_replay_<name>).
fuzz: setup
	@JOBS=$(JOBS) bash scripts/fuzz.sh

# Never part of `make test`, which runs the fixed seeds only. It runs new seeds for SOAK_SECONDS, then
# replays the seeds that once failed (rows of their own). Its closing line counts the seeds,
# operations, faults injected and records compared; a failing seed is printed for replay with
# VORNA_SYNC_SEED=<seed> and the same test program.
soak: setup
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS) --target VornaAppDataSyncTests
	@# The log lines are left out; the exit status is the test program's, so failing seeds fail the target.
	@# The leak check takes the suppressions the test presets give it (a thread still running at exit).
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  VORNA_SOAK_SECONDS=$(SOAK_SECONDS) VORNA_TEST_HEADLESS=1 bash -o pipefail -c "bash scripts/test-display.sh \
	  ./build/dev/app/VornaAppDataSyncTests --gtest_filter='*SyncConvergenceRow*:SyncConvergence.SeededRunsWithWrongClocksConverge:SyncConvergence.SeededRunsWithDeletionsAfterAClockAheadConverge:SyncConvergence.Soak' | grep -v '^20[0-9][0-9]-'"

clean:
	rm -rf build
