# Entry commands. Each one installs what is missing first, so a fresh machine
# needs nothing else.
.PHONY: demo test build native win32 asan bench deps clean install

CMAKE_FLAGS ?=
PREFIX ?= /usr/local

deps:
	@bash scripts/install-deps

native: deps
	cmake --preset native $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset native

win32: deps
	cmake --preset win32 $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset win32

asan: deps
	cmake --preset asan $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset asan

build: native win32

# The program, the module beside it, the man page and the shells' completions.
install: native
	cmake --install build/native --prefix $(PREFIX)

demo: native
	./build/native/vestrow-host demo

test: native win32
	ctest --preset native
	ctest --preset win32

bench: native
	bash scripts/run-benchmarks
	node bench/viewer_page.mjs
	node bench/studio_load.mjs

clean:
	rm -rf build
