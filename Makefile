# make run   — install what is missing, build optimised, start Vorna on its local store
# make test  — install what is missing, build with sanitizers, run every test
# make bench — install what is missing, build optimised, run every benchmark
JOBS ?= $(shell nproc)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: setup run test test-dev test-tsan bench build-release clean

setup:
	@bash scripts/setup.sh

build-release: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

run: build-release
	./build/release/app/vorna

test: setup
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@ctest --preset tsan -j $(JOBS)
	@ctest --preset dev -j $(JOBS)

bench: build-release
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || exit 1; done

clean:
	rm -rf build
