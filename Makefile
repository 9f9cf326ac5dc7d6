# The two ways in: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= dev
BUILD := build/$(PRESET)

.PHONY: setup build play test asan format format-check clean

setup:
	./scripts/setup

build: setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

play: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target wakeup sounds
	./build/release/wakeup $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every C++ source in the checked-in style (.clang-format at the root).
format: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
