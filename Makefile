VENV ?= .venv
BUILD_DIR ?= build
PY := $(VENV)/bin/python

.PHONY: setup setup-run setup-bench build run test test-cpp test-python bench clean

# What each command needs, built once: the modules and the package for run,
# the C++ test programs too for test, profile-guided modules for bench.
setup:
	bash scripts/setup.sh test

setup-run:
	bash scripts/setup.sh run

setup-bench:
	bash scripts/setup.sh bench

build: setup

# A worked example on a registry of its own (a temporary file, never the
# user's): store a few features, select them, then compute features over rows
# DuckDB generates, then aggregates over them, printing the SQL and rows.
run: setup-run
	@tmp=$$(mktemp -d); trap 'rm -rf "$$tmp"' EXIT; \
	echo "== examples/create_features.olvex"; \
	$(VENV)/bin/velmora --registry "$$tmp/registry.db" --execute examples/create_features.olvex && \
	echo "== examples/select_features.olvex" && \
	$(VENV)/bin/velmora --registry "$$tmp/registry.db" --execute examples/select_features.olvex && \
	echo "== examples/generated_rows.olvex" && \
	$(VENV)/bin/velmora --registry "$$tmp/registry.db" --execute examples/generated_rows.olvex && \
	echo "== examples/generated_totals.olvex" && \
	$(VENV)/bin/velmora --registry "$$tmp/registry.db" --execute examples/generated_totals.olvex

test: setup
	@status=0; \
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $${VELMORA_JOBS:-$$(nproc)} || status=1; \
	$(PY) -m pytest -q -n $${VELMORA_JOBS:-$$(nproc)} --dist worksteal tests/python || status=1; \
	exit $$status

test-cpp: setup
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $${VELMORA_JOBS:-$$(nproc)}

test-python: setup
	$(PY) -m pytest -q -n $${VELMORA_JOBS:-$$(nproc)} --dist worksteal tests/python

# The request benchmark on the optimised modules (BENCH=bench_parse etc. for
# another); a later make run or make test puts the ordinary modules back.
BENCH ?= bench_translate
bench: setup-bench
	$(PY) bench/$(BENCH).py $(BENCH_ARGS)

clean:
	rm -rf $(BUILD_DIR) build-bench
