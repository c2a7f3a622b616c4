# `make dist`: the install folder, dist/, laid out as the files go into the
# simulator (package/INSTALL.txt, copied in, says where): the i686 gauges.dll
# with its bitmaps as resources, the example panel.cfg, and the two click
# sounds, synthesised here with sox (repeatable mode: the same bytes every
# build). Included by the Makefile.
DIST ?= dist
DIST_PACKAGES = sox
SOX = sox -R -n -r 22050 -b 16 -c 1

.PHONY: dist dist-deps
dist-deps:
	$(call install_missing,$(DIST_PACKAGES))

dist: dist-deps windows-module
	rm -rf $(DIST).tmp
	mkdir -p $(DIST).tmp/panel $(DIST).tmp/sound
	cp $(WIN_BUILD)/i686/gauges.dll $(DIST).tmp/panel/
	# Text files as the platform writes them.
	sed 's/$$/\r/' package/panel.cfg > $(DIST).tmp/panel/panel.cfg
	sed 's/$$/\r/' package/INSTALL.txt > $(DIST).tmp/INSTALL.txt
	# A firm tick: bright noise, 30 ms; a muffled one: dark noise, 50 ms.
	$(SOX) $(DIST).tmp/sound/QV_sw2.wav synth 0.03 noise vol 0.4 highpass 1500 lowpass 7000 \
	  fade h 0.001 0.03 0.026 norm -6
	$(SOX) $(DIST).tmp/sound/QV_sw_sordo.wav synth 0.05 brownnoise vol 0.5 lowpass 900 \
	  fade h 0.002 0.05 0.045 norm -8
	rm -rf $(DIST)
	mv $(DIST).tmp $(DIST)
	@echo "dist: $(DIST)/ ready (see $(DIST)/INSTALL.txt)"
