#pragma once

class TFrAbout;
class TFrHelpLogin;
class TFrInsertUpdateAccount;
class TFrInsertUpdateAccountItem;
class TFrNotes;
class TFrMain;
class TFrWelcome;

// The program's windows, created once at start in a fixed order and living
// until the program ends; each is reachable through its one instance.
extern TFrMain *FrMain;
extern TFrWelcome *FrWelcome;
extern TFrAbout *FrAbout;
extern TFrHelpLogin *FrHelpLogin;
extern TFrInsertUpdateAccount *FrInsertUpdateAccount;
extern TFrInsertUpdateAccountItem *FrInsertUpdateAccountItem;
extern TFrNotes *FrNotes;

// Creates the windows in their order and hands the main window the others.
void createWindows();
// Frees them at the end of the run.
void destroyWindows();
