#include "shell/AppWindows.h"

#include "floor/UnInsertUpdateAccount.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "ordering/UnNotes.h"
#include "shell/UnAbout.h"
#include "shell/UnHelpLogin.h"
#include "shell/UnMain.h"
#include "shell/UnWelcome.h"

TFrMain *FrMain = nullptr;
TFrWelcome *FrWelcome = nullptr;
TFrAbout *FrAbout = nullptr;
TFrHelpLogin *FrHelpLogin = nullptr;
TFrInsertUpdateAccount *FrInsertUpdateAccount = nullptr;
TFrInsertUpdateAccountItem *FrInsertUpdateAccountItem = nullptr;
TFrNotes *FrNotes = nullptr;

void createWindows()
{
    FrMain = new TFrMain;
    FrWelcome = new TFrWelcome(FrMain);
    FrAbout = new TFrAbout(FrMain);
    FrInsertUpdateAccount = new TFrInsertUpdateAccount(FrMain->db(), FrMain->messages(), FrMain);
    FrInsertUpdateAccountItem = new TFrInsertUpdateAccountItem(FrMain->db(), FrMain->messages(), FrMain);
    FrNotes = new TFrNotes(FrMain->db(), FrMain->messages(), FrMain);
    FrHelpLogin = new TFrHelpLogin(FrMain);
    FrMain->setWindows({FrWelcome, FrAbout, FrHelpLogin, FrInsertUpdateAccount, FrInsertUpdateAccountItem, FrNotes});
}

void destroyWindows()
{
    // the splash frees itself when it closes; the others are the main window's children
    FrWelcome = nullptr;
    FrAbout = nullptr;
    FrHelpLogin = nullptr;
    FrInsertUpdateAccount = nullptr;
    FrInsertUpdateAccountItem = nullptr;
    FrNotes = nullptr;
    delete FrMain;
    FrMain = nullptr;
}
