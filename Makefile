# The two commands: make run starts quarvel, make test runs every test.
# Each first installs what the machine lacks.
.PHONY: run test build bench dist setup

setup:
	@scripts/setup

build: setup
	@scripts/build

test: setup
	@scripts/test

run: setup
	@scripts/run

bench: setup
	@scripts/bench

dist: setup
	@scripts/dist
