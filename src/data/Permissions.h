#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// What a user may do. The permissions JSON (column json of the config row)
// holds one member per user, named by the user's id in decimal, whose value is
// a string: its first five characters grant, when they are "1", in order:
// administrator, modify prices, remove items (or lower a quantity), cancel
// accounts, charge accounts. Any other character, or a missing one, denies.
// A value written as a JSON number reads as its decimal text, digit by digit:
// 11111 is "11111", but 01111 written as a number is 1111, so its fifth
// permission is missing and denied.
struct Permissions
{
    bool isAdmin = false;
    bool isEditPriceArticleOfAccount = false;
    bool isDelArticleOfAccount = false;
    bool isCancelAccounts = false;
    bool isCashier = false;

    bool operator==(const Permissions &) const = default;

    static Permissions fromFlags(QStringView flags);
    // Five characters "1" or "0", as the users editor writes them.
    QString toFlags() const;

    // The user's member of the permissions JSON; nothing when the text is not
    // a JSON object or has no string or number member for the user.
    static std::optional<Permissions> fromJson(const QByteArray &json, qint64 idUser);
};

// The business-wide settings that show some buttons of the open account to
// every user.
struct ShowButtonSettings
{
    bool isShowButtonCancelAccount = false;
    bool isShowButtonEditItem = false;
    bool isShowButtonRemoveItem = false;
};

// What each permission shows or allows, in one place for every view. The
// views ask each time they are built, so a change applies at the next build.
namespace Access {

// The main menu: every configuration window and the about box.
bool mainMenu(const Permissions &p);
// The user filter of the closed-accounts, kitchen and bar pages and of the
// day's close; other users see only their own records.
bool userFilter(const Permissions &p);
// "Corte de caja": administrators, for everybody or one waiter, and those who
// charge, for their own accounts.
bool cashClose(const Permissions &p);
// "Caja": the station's cash drawer is opened, fed, emptied and counted by
// administrators and those who charge.
bool drawer(const Permissions &p);
// Every drawer session, whoever opened it: administrators. A cashier lists,
// moves cash in and out of and closes only the sessions he opened.
bool everyDrawer(const Permissions &p);
// The delete buttons of the kitchen and bar pages.
bool deleteRequests(const Permissions &p);
// The reopen button of the closed-accounts page.
bool reopenAccounts(const Permissions &p);
// The floor plan's position-editing buttons (and the question on leaving it).
bool editTablePositions(const Permissions &p);
// The rules for opening accounts on tables do not apply.
bool ignoresOpeningRules(const Permissions &p);
// The delete button of the clients window.
bool deleteClients(const Permissions &p);
// Changing the price of an account item.
bool editItemPrice(const Permissions &p);
// Lowering the quantity of an item (administrators need the permission too).
bool lowerItemQuantity(const Permissions &p);
// "Cobrar" of the open account.
bool chargeButton(const Permissions &p, bool accountHasItems);
// "Cancelar" of the open account: anybody may cancel an account without items.
bool cancelAccountButton(const Permissions &p, const ShowButtonSettings &s, bool accountHasItems);
// "Quitar" of an item.
bool removeItemButton(const Permissions &p, const ShowButtonSettings &s, bool accountHasItems);
// "Modificar" of an item.
bool editItemButton(const Permissions &p, const ShowButtonSettings &s, bool accountHasItems);

} // namespace Access
