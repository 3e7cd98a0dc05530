/*
 * Reads a user's five permission flags from text or JSON, writes them back, and answers what those
 * flags allow. fromJson finds the user's member and hands its text to fromFlags, which toFlags
 * mirrors. The Access functions are pure tests on the resulting flags, some combined with the
 * business settings and with whether the account has items.
 */
#include "data/Permissions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

using namespace Qt::StringLiterals;

Permissions Permissions::fromFlags(QStringView flags)
{
    // The length check makes short text deny the missing positions: "101" grants the first and
    // third only.
    const auto granted = [flags](qsizetype i) { return i < flags.size() && flags.at(i) == u'1'; };
    return {granted(0), granted(1), granted(2), granted(3), granted(4)};
}

QString Permissions::toFlags() const
{
    QString flags;
    // This order must match the field order that fromFlags fills, or saved flags would come back
    // as other permissions.
    for (const bool granted :
         {isAdmin, isEditPriceArticleOfAccount, isDelArticleOfAccount, isCancelAccounts, isCashier})
        flags += granted ? u'1' : u'0';
    return flags;
}

std::optional<Permissions> Permissions::fromJson(const QByteArray &json, qint64 idUser)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // An absent user gives an undefined value, which is neither string nor number and so ends as
    // nothing.
    const QJsonValue member = document.object().value(QString::number(idUser));
    if (member.isString())
        return fromFlags(member.toString());
    if (!member.isDouble())
        return std::nullopt;
    // Hand-edited files write the flags without quotes. The number's own
    // digits, never an exponent: 11111 must not read as "11111.0" or "1.1111e+04".
    const QVariant number = member.toVariant();
    if (number.metaType().id() == QMetaType::LongLong)
        return fromFlags(QString::number(number.toLongLong()));
    // Fractional numbers land here; 1.5 reads as "1.5", which grants only the first flag.
    return fromFlags(QString::number(member.toDouble(), 'f', QLocale::FloatingPointShortest));
}

namespace Access {

bool mainMenu(const Permissions &p)
{
    return p.isAdmin;
}

bool userFilter(const Permissions &p)
{
    return p.isAdmin;
}

bool cashClose(const Permissions &p)
{
    return p.isAdmin || p.isCashier;
}

bool drawer(const Permissions &p)
{
    return p.isAdmin || p.isCashier;
}

bool everyDrawer(const Permissions &p)
{
    return p.isAdmin;
}

bool deleteRequests(const Permissions &p)
{
    return p.isAdmin;
}

bool reopenAccounts(const Permissions &p)
{
    return p.isAdmin;
}

bool editTablePositions(const Permissions &p)
{
    return p.isAdmin;
}

bool ignoresOpeningRules(const Permissions &p)
{
    return p.isAdmin;
}

bool deleteClients(const Permissions &p)
{
    return p.isAdmin;
}

bool editItemPrice(const Permissions &p)
{
    return p.isAdmin || p.isEditPriceArticleOfAccount;
}

bool lowerItemQuantity(const Permissions &p)
{
    // An administrator without this flag is refused here, although removeItemButton still shows
    // the button to him.
    return p.isDelArticleOfAccount;
}

bool chargeButton(const Permissions &p, bool accountHasItems)
{
    // The item test stands outside the parentheses, so an empty account hides the button from
    // administrators too.
    return accountHasItems && (p.isAdmin || p.isCashier);
}

bool cancelAccountButton(const Permissions &p, const ShowButtonSettings &s, bool accountHasItems)
{
    // Here an empty account opens the button to everybody; the flags and the setting matter only
    // once there are items.
    return !accountHasItems || p.isAdmin || p.isCancelAccounts || s.isShowButtonCancelAccount;
}

bool removeItemButton(const Permissions &p, const ShowButtonSettings &s, bool accountHasItems)
{
    return accountHasItems && (p.isAdmin || p.isDelArticleOfAccount || s.isShowButtonRemoveItem);
}

bool editItemButton(const Permissions &p, const ShowButtonSettings &s, bool accountHasItems)
{
    // The price flag does not count here: without administrator rights, only the business setting
    // shows this button.
    return accountHasItems && (p.isAdmin || s.isShowButtonEditItem);
}

} // namespace Access
