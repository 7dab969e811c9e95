VENV ?= .venv
BUILD_DIR ?= build
PY := $(VENV)/bin/python

.PHONY: setup build test test-cpp test-python clean

setup:
	bash scripts/setup.sh

build: setup

test: setup
	@status=0; \
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $${VELMORA_JOBS:-$$(nproc)} || status=1; \
	$(PY) -m pytest -q tests/python || status=1; \
	exit $$status

test-cpp: setup
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $${VELMORA_JOBS:-$$(nproc)}

test-python: setup
	$(PY) -m pytest -q tests/python

clean:
	rm -rf $(BUILD_DIR)
