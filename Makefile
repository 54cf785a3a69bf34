# The two commands of the README: `make run` and `make test`. Both install what is missing first.
.PHONY: run test build deps bench nogui web clean

# Extra configure flags, e.g. `make test CONFIGURE_FLAGS=-DKESTRAVA_WERROR=ON` as CI builds, and
# extra ctest flags for the tree without Qt (CI skips the slow and web labels there: they ran in the full tree).
CONFIGURE_FLAGS ?=
NOGUI_CTEST_FLAGS ?=
JOBS := $(shell nproc 2>/dev/null || echo 2)

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default $(CONFIGURE_FLAGS)
	cmake --build --preset default

run: build
	@scripts/run.sh

test: build
	ctest --preset default --parallel $(JOBS)

# The core and the command line alone, without Qt: proves that nothing below the windows needs it.
nogui: deps
	cmake --preset nogui $(CONFIGURE_FLAGS)
	cmake --build --preset nogui
	ctest --preset nogui --parallel $(JOBS) $(NOGUI_CTEST_FLAGS)

# The page: build-web/kestrava.html, one file that opens from disk in any browser.
web: deps
	@scripts/build-web.sh

bench: build
	@for b in build/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-nogui build-debug build-asan build-tsan build-web
