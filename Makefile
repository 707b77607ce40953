# Zivo: `make run` starts it, `make test` runs every test. Both install what is missing first.
JOBS ?= 2
CMAKE_BUILD = cmake --build --preset

.PHONY: run test bench bootstrap package page native native-sanitize native-tsan native-fuzz native-mingw clean

run:
	scripts/bootstrap.sh run
	$(MAKE) page native
	scripts/run.sh

test:
	scripts/bootstrap.sh test
	scripts/test-all.sh

bench:
	scripts/bootstrap.sh test
	$(MAKE) page native
	scripts/bench.sh

bootstrap:
	scripts/bootstrap.sh test

# The .deb and the Windows setup program, in build/linux/package and build/mingw/package.
package:
	scripts/bootstrap.sh test
	$(MAKE) page native native-mingw
	scripts/package.sh

page:
	cd page && npm run build

native:
	cmake --preset linux >/dev/null
	$(CMAKE_BUILD) linux -j $(JOBS)

native-sanitize:
	cmake --preset sanitize >/dev/null
	$(CMAKE_BUILD) sanitize -j $(JOBS)

native-tsan:
	cmake --preset tsan >/dev/null
	$(CMAKE_BUILD) tsan -j $(JOBS)

native-fuzz:
	cmake --preset fuzz >/dev/null
	$(CMAKE_BUILD) fuzz -j $(JOBS)

native-mingw:
	cmake --preset mingw >/dev/null
	$(CMAKE_BUILD) mingw -j $(JOBS)

clean:
	rm -rf build page/dist
