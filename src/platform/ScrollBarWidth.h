#pragma once

// Scroll bars wide enough for a finger on touch stations. The system offers
// no desktop-wide setting for this, so the program widens its own scroll
// bars: every scroll bar of the application, those that exist and those
// created later. Needs a QApplication.
inline constexpr int standardScrollBarWidth = 17;
inline constexpr int wideScrollBarWidth = 34;

// Makes every scroll bar of the application wideScrollBarWidth pixels thick
// when wide, standardScrollBarWidth otherwise.
void setScrollBarWidth(bool wide);
