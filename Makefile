# Everything a fresh Debian machine needs: `make demo` and `make check`.
DEBIAN_PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  nlohmann-json3-dev libxml2-dev libcurl4-openssl-dev libsodium-dev \
  libcpp-httplib-dev libssl-dev libgsf-1-dev libarchive-dev python3-olefile libxml2-utils
JOBS ?= $(shell nproc)
CHECK_DIR := build/check
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz

.PHONY: all deps fuzz-deps install-packages build check demo bench fuzz fuzz-run tsan clean

all: build

FUZZ_PACKAGES := clang libclang-rt-14-dev

deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEBIAN_PACKAGES)"

install-packages:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  SUDO=; \
	  if [ "$$(id -u)" -ne 0 ]; then \
	    if ! command -v sudo >/dev/null 2>&1; then \
	      echo "make deps: missing Debian packages:$$missing"; \
	      echo "Installing them needs root, and there is no sudo. Run as root (or ask an administrator):"; \
	      echo "  apt-get install$$missing"; \
	      echo "then run make again as yourself."; \
	      exit 1; \
	    fi; \
	    SUDO=sudo; \
	  fi; \
	  echo "Installing:$$missing"; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

$(CHECK_DIR)/build.ninja:
	cmake -S . -B $(CHECK_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLTV_SANITIZE=ON

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLTV_BUILD_BENCHMARKS=ON

$(FUZZ_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DLTV_SANITIZE=ON -DLTV_BUILD_TESTS=OFF -DLTV_BUILD_FUZZERS=ON

build: deps $(CHECK_DIR)/build.ninja
	cmake --build $(CHECK_DIR) -j $(JOBS)

check: build
	cd $(CHECK_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

# The demo uses a registry store of its own under the build tree (cmake/RunDemo.cmake).
demo: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target ltv_example_host ltv_demo_site
	@cmake -DBINARY_DIR=$(CURDIR)/$(RELEASE_DIR) -DSOURCE_DIR=$(CURDIR) -P cmake/RunDemo.cmake

bench: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && "$$b" || true; done

fuzz-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(FUZZ_PACKAGES)"

fuzz: deps fuzz-deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	fuzz/fuzz-run.sh $(FUZZ_DIR)/fuzz 0
	@echo "fuzz targets are in $(FUZZ_DIR)/fuzz/; run them all with make fuzz-run FUZZ_SECONDS=<seconds each>"

# Every fuzz target for FUZZ_SECONDS each; fails on any crash, leak or time-out.
FUZZ_SECONDS ?= 60
fuzz-run: fuzz
	fuzz/fuzz-run.sh $(FUZZ_DIR)/fuzz $(FUZZ_SECONDS)

# The tests that use threads (registry store, per-thread factories and singletons, remembered
# credentials, the request component, property sets shared with clones) built with
# ThreadSanitizer, library included. Races inside cpp-httplib, which only the local test servers
# use, are suppressed in tests/tsan.supp.
TSAN_DIR := build/tsan
TSAN_TESTS := ^(.*/)?(Registry[A-Za-z]*|Registration[A-Za-z]*|SingletonFactoryTest|SingletonModuleTest|ObjectMap|ClassFactory|CriticalSectionTest|ThreadStateTest|ErrorInfoTest|Activation[A-Za-z]*|HttpRequester[A-Za-z]*|CurlTransport[A-Za-z]*|LocalServerTest|LTVServerConnectionFactory[A-Za-z]*|ProxyDialogTest|LogLevelTest|HashTable|Encrypt[A-Za-z]*|PropertySet)\.

$(TSAN_DIR)/build.ninja:
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLTV_TSAN=ON

tsan: deps $(TSAN_DIR)/build.ninja
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -R '$(TSAN_TESTS)'

clean:
	rm -rf build
