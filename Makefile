# make run: set up this machine, build and start Corvane.
# make test: set up, build and run every test suite.
# Build-time settings: make build CORVANE_CDN_BASE_URL=... (see README).

BUILD_DIR := build
JOBS := $(shell nproc)
SETTINGS := CORVANE_CDN_BASE_URL CORVANE_SERVICE_BASE_URL CORVANE_CLIENT_ROOT_CA
CMAKE_SETTINGS := $(foreach s,$(SETTINGS),$(if $(value $(s)),-D$(s)=$(value $(s))))

.PHONY: setup configure build run test clean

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

clean:
	rm -rf $(BUILD_DIR) dist
