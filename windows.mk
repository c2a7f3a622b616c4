# The Windows build: gauges.dll (the module, on GDI+ and GDI) and cockpit.exe
# (the stand-in host), cross-compiled with mingw-w64 for i686: the simulator
# is a 32-bit process, so the 32-bit DLL is the product. Included by the
# Makefile.
WIN_BUILD ?= build-win
WIN_PACKAGES = g++-mingw-w64-i686-posix libz-mingw-w64-dev
WIN_ARCHES = i686

# The version the Linux build takes from CMakeLists.txt.
COCKPIT_VERSION := $(shell sed -n 's/^project.cockpit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
WIN_CXXFLAGS = -std=c++20 -O2 -Wall -Wextra -I. -isystem $(WIN_BUILD)/include -I$(BUILD)/generated \
               -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_USE_MATH_DEFINES -DCOCKPIT_VERSION='"$(COCKPIT_VERSION)"'
WIN_LDFLAGS = -static -static-libgcc -static-libstdc++

# The module: gauge code, the drawing front and the Windows backend.
WIN_DLL_SOURCES = $(wildcard module/*.cpp host/*.cpp panels/*.cpp pfd/*.cpp eicas/*.cpp mfd/*.cpp) \
                  $(wildcard draw/*.cpp) draw/win/backend.cpp draw/win/gdi.cpp
WIN_DLL_LIBS = -lgdiplus -lgdi32 -lwinmm
# The stand-in: it reaches the module only through gauges.dll's records, and
# shares the module's data tables (gauge sizes, variable catalogues).
WIN_EXE_SOURCES = $(wildcard sim/*.cpp) app/main.cpp draw/serialize.cpp draw/text.cpp \
                  draw/win/canvas.cpp draw/win/png.cpp module/gauge_info.cpp \
                  host/simvar_catalogue.cpp host/published.cpp
WIN_EXE_LIBS = -lz -lgdi32 -luser32

win_obj = $(patsubst %.cpp,$(WIN_BUILD)/$(1)/obj/%.o,$(2))

.PHONY: windows windows-deps windows-binaries

windows-deps:
	$(call install_missing,$(WIN_PACKAGES))

# Header-only libraries from the Debian packages, without the rest of
# /usr/include, which is not for this target.
$(WIN_BUILD)/include/.stamp:
	mkdir -p $(WIN_BUILD)/include
	ln -sfn /usr/include/nlohmann $(WIN_BUILD)/include/nlohmann
	ln -sfn /usr/include/CLI $(WIN_BUILD)/include/CLI
	touch $@

# The bitmaps come from our own generator, built and run on this machine.
$(WIN_BUILD)/res/bitmaps.rc: $(BUILD)/write_bitmaps
	mkdir -p $(WIN_BUILD)/res
	./$(BUILD)/write_bitmaps $(WIN_BUILD)/res

define win_arch
$(WIN_BUILD)/$(1)/obj/%.o: %.cpp $(WIN_BUILD)/include/.stamp
	@mkdir -p $$(dir $$@)
	$(1)-w64-mingw32-g++-posix $(WIN_CXXFLAGS) -MMD -MP -c $$< -o $$@

$(WIN_BUILD)/$(1)/bitmaps.o: $(WIN_BUILD)/res/bitmaps.rc
	$(1)-w64-mingw32-windres -I $(WIN_BUILD)/res $$< -O coff -o $$@

$(WIN_BUILD)/$(1)/gauges.dll: $(call win_obj,$(1),$(WIN_DLL_SOURCES)) $(WIN_BUILD)/$(1)/bitmaps.o gauges.def
	$(1)-w64-mingw32-g++-posix -shared -s $(WIN_LDFLAGS) -o $$@ $$(filter %.o,$$^) gauges.def \
	  -Wl,--no-undefined $(WIN_DLL_LIBS)

$(WIN_BUILD)/$(1)/cockpit.exe: $(call win_obj,$(1),$(WIN_EXE_SOURCES))
	$(1)-w64-mingw32-g++-posix -s $(WIN_LDFLAGS) -o $$@ $$^ $(WIN_EXE_LIBS)

-include $(patsubst %.o,%.d,$(call win_obj,$(1),$(WIN_DLL_SOURCES) $(WIN_EXE_SOURCES)))
endef
$(foreach a,$(WIN_ARCHES),$(eval $(call win_arch,$(a))))

windows: windows-deps build
	$(MAKE) --no-print-directory -j $(JOBS) windows-binaries

windows-binaries: $(foreach a,$(WIN_ARCHES),$(WIN_BUILD)/$(a)/gauges.dll $(WIN_BUILD)/$(a)/cockpit.exe)

# Both builds under Wine against the Linux build.
WIN_TEST_PACKAGES = wine wine32:i386 wine64 python3-fonttools fonts-liberation2

.PHONY: windows-test windows-test-deps
windows-test-deps:
	@if ! dpkg --print-foreign-architectures | grep -qx i386; then \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO dpkg --add-architecture i386; \
	fi
	$(call install_missing,$(WIN_TEST_PACKAGES))

windows-test: windows windows-test-deps $(WIN_BUILD)/i686/conformance.exe
	cmake --build $(BUILD) -j $(JOBS) --target windows_compare
	time tests/windows/run.sh $(BUILD) $(WIN_BUILD)

# The conformance host: a host of gauges.dll written from the host's
# published interface alone, sharing no source with the module or cockpit.exe.
CONFORMANCE_SOURCES = tests/windows/conformance/host.cpp tests/windows/conformance/thunk.S
$(WIN_BUILD)/i686/conformance.exe: $(CONFORMANCE_SOURCES)
	@mkdir -p $(dir $@)
	i686-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -DWIN32_LEAN_AND_MEAN -DNOMINMAX -s $(WIN_LDFLAGS) \
	  -o $@ $(CONFORMANCE_SOURCES) -lgdi32 -luser32

.PHONY: windows-conformance
windows-conformance: windows windows-test-deps $(WIN_BUILD)/i686/conformance.exe
	time tests/windows/conformance.sh $(BUILD) $(WIN_BUILD)
