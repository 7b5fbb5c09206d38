# Every target installs what it needs first (./setup.sh is quiet when all is there).
.PHONY: setup build test demo

setup:
	@./setup.sh

build: setup
	@cmake --preset linux32 >/dev/null
	@cmake --build --preset linux32

test: build
	@ctest --preset linux32

demo: build
	@./build/linux32/bin/halvenor-demo
