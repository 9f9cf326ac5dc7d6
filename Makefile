# The two ways in: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= dev
BUILD := build/$(PRESET)

.PHONY: setup build play test asan bench fuzz fuzz-replay soak package screenshots format format-check clean

setup:
	./scripts/setup

build: setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

# The game, from its first scene (Preloader). The window needs a display: without one, say what
# works instead before building anything.
# (SDL_VIDEODRIVER set means the caller picked a display of their own, e.g. kmsdrm.)
play:
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}$${SDL_VIDEODRIVER:-}" ]; then \
	    echo "make play: no display to open the game's window on (DISPLAY is not set)." >&2; \
	    echo "  On a virtual display:  ./scripts/setup && xvfb-run -a make play" >&2; \
	    echo "  Or a level headless:   make build && $(BUILD)/wakeup run Level_1_1 --headless" >&2; \
	    echo "  Or the game headless:  make build && $(BUILD)/wakeup run Preloader --headless" >&2; \
	    exit 1; \
	fi
	./scripts/setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS) --target wakeup sounds
	./$(BUILD)/wakeup $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The performance goals as one table, measured on the release build (build/release).
bench: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./bench/run_all.sh build/release

# The fuzz targets (clang + libFuzzer, build/fuzz): each runs FUZZ_SECONDS (default 60) and keeps
# the inputs that reach new code in tests/fuzz/corpus/<target>. fuzz-replay is CI's short run
# over the stored corpora.
FUZZ_SECONDS ?= 60
fuzz: setup
	JOBS=$(JOBS) ./scripts/fuzz --seconds $(FUZZ_SECONDS)

fuzz-replay: setup
	JOBS=$(JOBS) ./scripts/fuzz --replay

# Long kill and random-tap runs on the release build; not part of CI. Prints one table.
soak: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/soak build/release

# The Debian package (build/release/wakeup_<version>_amd64.deb), checked in a scratch root.
package: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/package build/release

# The README's pictures (docs/screenshots), made by the game itself under a virtual display.
screenshots: build
	./scripts/screenshots $(BUILD)

# Every C++ source in the checked-in style (.clang-format at the root).
format: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
