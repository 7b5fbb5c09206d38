# Every target installs what it needs first (./setup.sh is quiet when all is there).
.PHONY: setup build build-asan test demo golden dll dist fuzz bench bench-viewer bench-play

# make demo JOBS=4 builds with four jobs; empty leaves the count to the build tool.
JOBS ?=
parallel = $(if $(JOBS),--parallel $(JOBS))

setup:
	@./setup.sh

build: setup
	@cmake --preset linux32 >/dev/null
	@cmake --build --preset linux32 $(parallel)

build-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan $(parallel)

# The whole suite twice: as built, and under AddressSanitizer and UBSan.
test: build build-asan
	@ctest --preset linux32 $(parallel)
	@ctest --preset asan $(parallel)

# Benchmarks and callgrind counts; their figures go into docs/performance.md.
bench: build
	@./bench/run.sh

# The viewer's benchmark on a 2 GB trace (made once, kept in build/linux32/bench-viewer/);
# its figures go into docs/viewer.md.
bench-viewer: build
	@./bench/viewer.sh

# The live page's picture rate in headless Chromium at 1280x720.
bench-play: build
	@./bench/play.sh

# The plug-in in the substitute host through scenarios/demo.toml, into out/demo/:
# builds the simulator and the plug-in alone.
demo: setup
	@cmake --preset linux32 >/dev/null
	@cmake --build --preset linux32 --target halvenor-sim halvenor $(parallel)
	@./build/linux32/bin/halvenor-sim run scenarios/demo.toml --out out/demo

# Rewrites the golden traces of the project's scenarios (tests/golden/) and the
# digests of their pictures (tests/golden/pictures/), which make test compares
# each run with: after a change of behaviour or of the look that is meant, or of
# the trace's format.
golden: setup
	@cmake --preset linux32 >/dev/null
	@cmake --build --preset linux32 --target halvenor-sim halvenor $(parallel)
	@./build/linux32/bin/halvenor-sim check scenarios/demo.toml tests/scenarios --golden tests/golden --update
	@for scenario in scenarios/demo.toml tests/scenarios/*.toml; do \
	  name=$$(basename $$scenario .toml); \
	  tests/render/picture_digests_test.sh ./build/linux32/bin/halvenor-sim $$scenario \
	    build/linux32/picture-digests/$$name tests/golden/pictures/$$name.sha256 --update; \
	done

# The shipped artefacts, each with its debug file: the Windows DLL and beside it
# the recorder build, which records a session in the game (docs/replay.md).
dll: setup
	@cmake --preset win32 >/dev/null
	@cmake --build --preset win32 $(parallel)
	@mkdir -p dist
	@cp build/win32/bin/halvenor.dll build/win32/bin/halvenor.dll.debug dist/
	@cp build/win32/bin/halvenor-record.dll build/win32/bin/halvenor-record.dll.debug dist/
	@echo "dist/halvenor.dll built; make dist packs it for users"
	@echo "dist/halvenor-record.dll built: docs/replay.md says how to record with it"

# The release users download (README.md, "Making a release"):
# dist/halvenor-VERSION-win32.zip and dist/halvenor-VERSION-win32-symbols.zip.
dist: setup
	@cmake --preset win32 >/dev/null
	@cmake --build --preset win32 $(parallel)
	@cmake/release-package.sh . build/win32/bin dist

# The fuzzers named in FUZZERS (host, scenario; default both), each for
# FUZZ_SECONDS (default ten minutes); their figures go to docs/robustness.md.
FUZZ_SECONDS ?= 600
FUZZERS ?= host scenario
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz $(parallel)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZERS="$(FUZZERS)" tests/robustness/fuzz.sh
