# Entry points. `make demo` shows the tool at work in a throwaway XDG tree;
# `make run ARGS="getHandler --internet"` runs it on your own desktop; `make test` runs
# every test. Each first checks (as root: installs) the Debian packages it needs.
BUILD ?= build
ARGS ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

# The project's own builds treat warnings as errors; a plain `cmake` does not.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRAX_WERROR=ON $(CMAKE_FLAGS)

.PHONY: deps build run demo test test-asan test-cross test-clang bench fuzz deb lintian install uninstall format clean

deps:
	@sh scripts/install-deps.sh build

build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/vrax $(ARGS)

# A short tour in a temporary XDG tree made from tests/fixtures; your files stay untouched.
demo:
	@sh scripts/install-deps.sh demo
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	@sh scripts/demo.sh $(BUILD)

# Every test: the Debian package (make deb), the normal build, whose tests include the
# package's, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then built for 32-bit x86 (which finds what assumes a 64-bit size_t, file offset or time).
test:
	@sh scripts/install-deps.sh test deb
	$(MAKE) deb
	$(CONFIGURE) -DVRAX_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	VRAX_PACKAGE_REQUIRED=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-cross ARCH=i386

test-asan:
	@sh scripts/install-deps.sh test
	cmake -S . -B $(BUILD)/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRAX_WERROR=ON \
	  -DVRAX_TESTS=ON -DVRAX_SANITIZE=ON
	cmake --build $(BUILD)/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD)/asan --output-on-failure -j $(JOBS)

# The whole suite built for another Debian architecture with Debian's cross compiler, in
# $(BUILD)/cross-ARCH: ARCH=i386 (runs natively), armhf, arm64 or s390x (big-endian),
# these three under qemu-user. Installs the toolchain, the architecture's libraries and
# the emulator first (scripts/cross.sh). Tests that need what the emulator lacks skip
# themselves and say why.
ARCH ?= i386
test-cross:
	@sh scripts/install-deps.sh test
	@sh scripts/cross.sh $(ARCH)
	cmake -S . -B $(BUILD)/cross-$(ARCH) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRAX_WERROR=ON \
	  -DVRAX_TESTS=ON --toolchain $(CURDIR)/cmake/toolchains/$(ARCH).cmake $(CMAKE_FLAGS)
	cmake --build $(BUILD)/cross-$(ARCH) -j $(JOBS)
	ctest --test-dir $(BUILD)/cross-$(ARCH) --output-on-failure -j $(JOBS)

# The whole suite built natively with clang++ instead of g++, in $(BUILD)/clang.
test-clang:
	@sh scripts/install-deps.sh test fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVRAX_WERROR=ON -DVRAX_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)/clang -j $(JOBS)
	ctest --test-dir $(BUILD)/clang --output-on-failure -j $(JOBS)

bench:
	@sh scripts/install-deps.sh bench
	$(CONFIGURE) -DVRAX_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	bench/run.sh $(BUILD)

# Coverage-guided fuzzing (clang's libFuzzer) of the command line and of every parser of
# foreign input, each target for FUZZ_SECONDS: FUZZ_SECONDS=600 make fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@sh scripts/install-deps.sh fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(BUILD)

# The Debian package (debian/): dpkg-buildpackage builds it from a copy of the source tree
# in $(DEB_DIR), so that the tree itself stays clean. vrax_VERSION_ARCH.deb, its -dbgsym
# package and the .buildinfo and .changes files land in $(DEB_DIR); the .deb is copied
# into $(BUILD), where the package test (make test) finds it. `make lintian` checks them
# and shows every tag, overridden ones too.
DEB_DIR = $(BUILD)/deb
deb:
	@sh scripts/install-deps.sh deb
	rm -rf $(DEB_DIR) $(BUILD)/vrax_*.deb
	mkdir -p $(DEB_DIR)/src
	tar -c --exclude-vcs --exclude='./$(BUILD)' --exclude='./build' --exclude='./build-*' \
	  --exclude='./obj-*' . | tar -x -C $(DEB_DIR)/src
	cd $(DEB_DIR)/src && dpkg-buildpackage -us -uc -b -J$(JOBS)
	rm -rf $(DEB_DIR)/src
	cp $(DEB_DIR)/vrax_*.deb $(BUILD)/
	@ls $(DEB_DIR)

lintian: deb
	lintian --pedantic --display-info --display-experimental --show-overrides \
	  --fail-on error,warning,pedantic $(DEB_DIR)/vrax_*.changes

# Installs stripped into PREFIX (/usr/local by default); `make uninstall` removes
# exactly the files the last install wrote.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	cmake --build $(BUILD) --target uninstall

format:
	find unicode cmdkit platform vrax quietling tests examples bench fuzz \( -name '*.h' -o -name '*.cpp' \) | xargs clang-format -i

clean:
	rm -rf $(BUILD)
