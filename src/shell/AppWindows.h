#pragma once

class TFrAbout;
class TFrHelpLogin;
class TFrMain;
class TFrWelcome;

// The program's windows that live for the whole run, created once at start in
// a fixed order; each is reachable through its one instance. The dialogs of
// the sections are created by their section when first needed.
extern TFrMain *FrMain;
extern TFrWelcome *FrWelcome;
extern TFrAbout *FrAbout;
extern TFrHelpLogin *FrHelpLogin;

// Creates the windows in their order and hands the main window the others.
void createWindows();
// Frees them at the end of the run.
void destroyWindows();
