#include "shell/AppWindows.h"

#include "shell/UnAbout.h"
#include "shell/UnHelpLogin.h"
#include "shell/UnMain.h"
#include "shell/UnWelcome.h"

TFrMain *FrMain = nullptr;
TFrWelcome *FrWelcome = nullptr;
TFrAbout *FrAbout = nullptr;
TFrHelpLogin *FrHelpLogin = nullptr;

void createWindows()
{
    FrMain = new TFrMain;
    FrWelcome = new TFrWelcome(FrMain);
    FrAbout = new TFrAbout(FrMain);
    FrHelpLogin = new TFrHelpLogin(FrMain);
    FrMain->setWelcome(FrWelcome);
    FrMain->setAbout(FrAbout);
    FrMain->setHelpLogin(FrHelpLogin);
}

void destroyWindows()
{
    // the splash frees itself when it closes; the others are the main window's children
    FrWelcome = nullptr;
    FrAbout = nullptr;
    FrHelpLogin = nullptr;
    delete FrMain;
    FrMain = nullptr;
}
