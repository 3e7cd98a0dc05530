#pragma once

// The windows and tickets are drawn in "Segoe UI" and its semibold face, a
// Windows font that Linux lacks. Here those names stand for Open Sans, the
// free face the open stand-in for Segoe UI was drawn from, with close
// metrics (installed by the set-up: Debian's fonts-open-sans). The names the
// program and the stations' stored settings use stay as they are.
//
// Maps the design's families onto the installed free ones and makes
// "Segoe UI" 9 the application's font. Call once the application exists,
// before any window is built.
void installDesignFonts();
