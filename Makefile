# make run: set up this machine, build and start Corvane.
# make test: set up, build and run every test suite, then the suites of client
# access, the monitor and the commands again in a ThreadSanitizer build.
# make bench: the rendering benchmark (see README); make bench RUNS=3 STARTS=6.
# Build-time settings: make build CORVANE_CDN_BASE_URL=... (see README).

BUILD_DIR := build
TSAN_BUILD_DIR := build-tsan
TSAN_SUITES := corvane_lcu_tests monitor_pure_tests monitor_session_tests \
               commands_parser_tests commands_dispatch_tests
JOBS := $(shell nproc)
SETTINGS := CORVANE_CDN_BASE_URL CORVANE_SERVICE_BASE_URL CORVANE_CLIENT_ROOT_CA
CMAKE_SETTINGS := $(foreach s,$(SETTINGS),$(if $(value $(s)),-D$(s)=$(value $(s))))

.PHONY: setup configure build run test tsan-build tsan-test bench clean

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S native -B $(BUILD_DIR) $(CMAKE_SETTINGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/corvane

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) tsan-test

tsan-build: setup
	cmake -S native -B $(TSAN_BUILD_DIR) -DCORVANE_THREAD_SANITIZER=ON $(CMAKE_SETTINGS)
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target $(TSAN_SUITES)

# GCC's ThreadSanitizer cannot map its shadow memory under the widest address
# randomisation of some kernels: the suites run without it where the machine
# allows that.
NO_ASLR = $(shell setarch -R true >/dev/null 2>&1 && echo setarch -R)

tsan-test: tsan-build
	cd $(TSAN_BUILD_DIR) && $(NO_ASLR) ctest --output-on-failure -j $(JOBS)

# The benchmark's floor window gets the web view's hardware-acceleration
# policy that the shell sets, so that both are measured under one setting.
RUNS := 2
STARTS := 4
COMPOSITING := never
bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane_bench corvane_bench_floor
	xvfb-run -a -s "-screen 0 1600x1000x24" $(BUILD_DIR)/bench/corvane_bench \
	  --program $(BUILD_DIR)/corvane_e2e --floor $(BUILD_DIR)/bench/corvane_bench_floor \
	  --fake $(BUILD_DIR)/tests/fake_lcu/fake_lcu --ca-dir $(BUILD_DIR)/tests/program/fake-ca \
	  --out $(BUILD_DIR)/bench --runs $(RUNS) --starts $(STARTS) --compositing $(COMPOSITING)

clean:
	rm -rf $(BUILD_DIR) $(TSAN_BUILD_DIR) dist
