# Front door: every target installs what is missing first, then builds.
BUILD   ?= build
PACKAGE_BUILD ?= build-package
WINDOWS_BUILD ?= build-windows
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build run test bench install package windows test-windows sanitize lint clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/window/kelvo

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	bench/run $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, from a build of its own without tests and benchmarks, hardened with
# Debian's build flags.
package: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	      -DBUILD_TESTING=OFF -DKELVO_BUILD_BENCH=OFF \
	      -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	      -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack
	@if command -v lintian >/dev/null; then lintian --fail-on error $(PACKAGE_BUILD)/*.deb; fi
	@ls $(PACKAGE_BUILD)/*.deb

# The converter cross-built for 64-bit Windows (kelvo-convert.exe), and the tests that build
# without Qt as Windows programs, run under Wine in a prefix of their own made afresh inside
# the build folder, without a display.
WINE_ENV = env -u DISPLAY WINEPREFIX="$(abspath $(WINDOWS_BUILD))/wine-prefix" WINEDEBUG=-all

# The Linux build's converter and document generator are what the Windows converter is
# compared with.
windows:
	scripts/install-deps windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKELVO_BUILD_WINDOW=OFF \
	      -DKELVO_LINUX_BUILD="$(abspath $(BUILD))"
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The tests share one Wine server (it ends 5 s after its last program), its services started by
# a first program: tests started side by side without them each waited up to 20 s. Then the
# converter with every pass on a 50 MB document against the engine alone, in one process under
# Wine: printed, not judged (Wine is not Windows).
RATIO_DOCUMENT = $(WINDOWS_BUILD)/ratio-document.txt
test-windows: build windows
	rm -rf $(WINDOWS_BUILD)/wine-prefix
	$(WINE_ENV) wineboot --init >/dev/null 2>&1
	$(WINE_ENV) wineserver --wait
	$(WINE_ENV) wineserver -p5
	$(WINE_ENV) wine cmd /c exit >/dev/null 2>&1
	$(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	@if [ -f $(WINDOWS_BUILD)/bench/kelvo-bench-pipeline.exe ]; then \
	  $(BUILD)/bench/kelvo-bench-document $(RATIO_DOCUMENT) 50000000 && \
	  echo "under Wine:" && \
	  $(WINE_ENV) wine $(WINDOWS_BUILD)/bench/kelvo-bench-pipeline.exe 3 $(RATIO_DOCUMENT) $(RATIO_DOCUMENT).out; \
	else echo "under Wine: no converter built for Windows yet, so no ratio to the engine"; fi

# The tests of the engine, the platform layer, the documents and the converter under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the block pipeline's under
# ThreadSanitizer, in builds of their own (of those tests and what they run, not the
# window); any report fails the run. Some converter tests preload a module that makes the
# disk fail, ahead of ASan's runtime; TSan's shadow memory needs the address space laid out
# without randomisation (setarch -R).
SANITIZED_TESTS = platform engine documents cli
# Their tests in one run side by side, picked by the label each test has: its folder.
SANITIZED_LABELS = ^($(subst $(eval) ,|,$(SANITIZED_TESTS)))$$
SANITIZE_FLAGS = -fno-omit-frame-pointer -fno-sanitize-recover=all

sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_BENCH=OFF \
	      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined $(SANITIZE_FLAGS)"
	for tests in $(SANITIZED_TESTS); do $(MAKE) -C $(ASAN_BUILD)/tests/$$tests -j $(JOBS) || exit 1; done
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=verify_asan_link_order=0 \
	    ctest --test-dir $(ASAN_BUILD) -L '$(SANITIZED_LABELS)' --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_BENCH=OFF \
	      -DCMAKE_CXX_FLAGS="-fsanitize=thread $(SANITIZE_FLAGS)"
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_block_conversion
	TSAN_OPTIONS=halt_on_error=1 setarch -R ctest --test-dir $(TSAN_BUILD) -R '^test_block_conversion' --output-on-failure -j $(JOBS)

# The format of every C++ source and the naming rule of CONTRIBUTING.md on the product's.
lint: deps
	scripts/lint

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-lint
