# The two commands: make run starts quarvel, make test runs every test.
# Each first installs what the machine lacks: make run only what building
# and running the program needs, make test the rest as well.
.PHONY: run test build bench dist setup

setup:
	@scripts/setup

build: setup
	@scripts/build

test: setup
	@scripts/test

run:
	@scripts/setup run
	@scripts/run

bench: setup
	@scripts/bench

dist: setup
	@scripts/dist
