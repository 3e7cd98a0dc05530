/*
 * Pairs module names with functions that hand over SQL statement lists, so a test can loop over
 * one table instead of knowing each class. A caller walks kProgramModules, calls an entry's
 * statements() and reads the list through the returned reference, using name to tell which module
 * it came from. Building the table calls none of these functions; it only stores their addresses.
 * The table is kept by hand: including a module's header does not enter it, and a module without a
 * row is passed over with no compile error.
 */
#pragma once

// Every module of the program that runs SQL, with its list of statements: the
// constants its calls run, so that the tests over them cannot drift from the
// program.

#include "admin/Articles.h"
#include "admin/AuditTrail.h"
#include "admin/BusinessData.h"
#include "admin/Categories.h"
#include "admin/Clients.h"
#include "admin/Devices.h"
#include "admin/GeneralSettings.h"
#include "admin/Services.h"
#include "admin/Tables.h"
#include "admin/ThisStation.h"
#include "admin/Users.h"
#include "admin/VoidReasons.h"
#include "admin/WaysPay.h"
#include "checkout/AccountsHistory.h"
#include "checkout/CashClose.h"
#include "checkout/Charge.h"
#include "checkout/CloseTicket.h"
#include "checkout/Drawer.h"
#include "checkout/Split.h"
#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/FilterUsers.h"
#include "requests/ItemVoids.h"
#include "requests/PrintClaims.h"
#include "requests/ServerStation.h"
#include "data/Login.h"
#include "floor/FloorPlan.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"
#include "floor/UnInsertUpdateAccount.h"
#include "ordering/AccountItems.h"
#include "ordering/Modifiers.h"
#include "ordering/MenuBrowser.h"
#include "phones/PhoneApi.h"
#include "phones/PhoneServer.h"
#include "printing/AccountTicket.h"
#include "printing/RequestTicket.h"
#include "printing/StationPrinter.h"
#include "requests/RemoteOrders.h"
#include "requests/RequestsHistory.h"
#include "requests/SendRequests.h"
#include "shell/Connector.h"
#include "shell/StationRegistry.h"
#include "shell/UnMain.h"

// A plain aggregate, so the rows below fill it by position: the name first, then the function.
struct ProgramModule
{
    // Points to a string literal, which lives as long as the program, so nothing has to free or
    // copy it. The text follows the module's include path without ".h", not its class:
    // "floor/UnInsertUpdateAccount" goes with TFrInsertUpdateAccount.
    const char *name;
    // An ordinary function pointer, so it takes free functions such as accountLockStatements and
    // static members such as Audit::statements, and no object is needed for the call. A non-static
    // member, or a function that returns its list by value, would not compile here. As the result
    // is a reference, the list behind it must outlive the call.
    const QList<SqlStatement> &(*statements)();
};

// The inline keyword gives the sources that include this header one shared table; a plain const
// array would be a separate copy in each. Its size comes from the rows, so adding a module takes
// its include and one row, with no count to update. Removing or renaming a listed function breaks
// the build here, which keeps stale rows out.
inline const ProgramModule kProgramModules[] = {
    {"data/Database", &Database::statements},
    {"data/AccountLock", &accountLockStatements},
    {"data/Audit", &Audit::statements},
    {"data/FilterUsers", &filterUsersStatements},
    {"floor/FloorPlan", &FloorPlan::statements},
    {"floor/TableAccounts", &TableAccounts::statements},
    {"floor/ServiceModel", &ServiceModel::statements},
    {"floor/UnInsertUpdateAccount", &TFrInsertUpdateAccount::statements},
    {"ordering/MenuBrowser", &MenuBrowser::statements},
    {"ordering/AccountItems", &AccountItems::statements},
    {"ordering/Modifiers", &Modifiers::statements},
    {"printing/AccountTicket", &accountTicketStatements},
    {"printing/RequestTicket", &requestTicketStatements},
    {"printing/StationPrinter", &stationPrinterStatements},
    {"requests/SendRequests", &sendRequestsStatements},
    {"requests/PrintClaims", &PrintClaims::statements},
    {"requests/ItemVoids", &ItemVoids::statements},
    {"requests/ServerStation", &ServerStation::statements},
    {"requests/RemoteOrders", &RemoteOrders::statements},
    {"requests/RequestsHistory", &RequestsHistory::statements},
    {"shell/Connector", &Connector::statements},
    {"shell/StationRegistry", &StationRegistry::statements},
    {"data/Login", &Login::statements},
    {"shell/UnMain", &TFrMain::statements},
    {"checkout/Charge", &Charge::statements},
    {"checkout/AccountsHistory", &AccountsHistory::statements},
    {"checkout/Split", &Split::statements},
    {"checkout/CashClose", &CashClose::statements},
    {"checkout/Drawer", &Drawer::statements},
    {"phones/PhoneApi", &PhoneApi::statements},
    {"phones/PhoneServer", &PhoneServer::statements},
    {"admin/Users", &Users::statements},
    {"admin/Articles", &Articles::statements},
    {"admin/Categories", &Categories::statements},
    {"admin/WaysPay", &WaysPay::statements},
    {"admin/Services", &Services::statements},
    {"admin/Clients", &Clients::statements},
    {"admin/Devices", &Devices::statements},
    {"admin/Tables", &Tables::statements},
    {"admin/BusinessData", &BusinessData::statements},
    {"admin/GeneralSettings", &GeneralSettings::statements},
    {"admin/ThisStation", &ThisStation::statements},
    {"admin/VoidReasons", &VoidReasons::statements},
    {"admin/AuditTrail", &AuditTrail::statements},
};
