# The two commands of the README: `make run` and `make test`. Both install what is missing first.
.PHONY: run test build deps bench nogui clean

# Extra configure flags, e.g. `make test CONFIGURE_FLAGS=-DKESTRAVA_WERROR=ON` as CI builds.
CONFIGURE_FLAGS ?=

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default $(CONFIGURE_FLAGS)
	cmake --build --preset default

run: build
	@scripts/run.sh

test: build
	ctest --preset default

# The core and the command line alone, without Qt: proves that nothing below the windows needs it.
nogui: deps
	cmake --preset nogui $(CONFIGURE_FLAGS)
	cmake --build --preset nogui
	ctest --preset nogui

bench: build
	@for b in build/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-nogui build-debug build-asan build-tsan
