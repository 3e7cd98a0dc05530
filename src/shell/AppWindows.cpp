#include "shell/AppWindows.h"

#include "shell/UnAbout.h"
#include "shell/UnMain.h"
#include "shell/UnWelcome.h"

#include <QPointer>

TFrMain *FrMain = nullptr;
TFrWelcome *FrWelcome = nullptr;
TFrAbout *FrAbout = nullptr;

void createWindows()
{
    FrMain = new TFrMain;
    FrWelcome = new TFrWelcome(FrMain);
    FrAbout = new TFrAbout(FrMain);
    FrMain->setWindows(FrWelcome, FrAbout);
}

void destroyWindows()
{
    // the splash frees itself when it closes; the others are the main window's children
    FrWelcome = nullptr;
    FrAbout = nullptr;
    delete FrMain;
    FrMain = nullptr;
}
