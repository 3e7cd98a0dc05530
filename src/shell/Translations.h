#pragma once

// The program speaks Spanish whatever the machine's language: the toolkit's
// own texts (the buttons of message boxes, file and input dialogs, context
// menus) come from Qt's Spanish translations, and dates and numbers that the
// toolkit formats follow Mexican Spanish. Call once the application exists.
// False when the translations are not installed (the toolkit's texts stay in
// English).
bool installSpanish();
