/*
 * Reads the option groups of an article with one joined query and nests the rows into groups. The
 * other functions work on lists passed in, without the database: check() tests a choice of ids
 * against the groups, chosen() turns those ids into named and priced entries, and extraPrice() and
 * text() summarise these. chosen() drops ids it doesn't know without a word, so check() has to run
 * first if they are to be reported.
 */
#include "ordering/Modifiers.h"

#include "data/Database.h"
#include "data/RowValues.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Modifiers {

namespace {

// The order keeps a group's rows together, which forArticle() needs; g.id separates groups that
// share a sortOrder. The inner joins leave out a group without options, even a required one.
const auto kArticleGroupsSql =
    u"SELECT g.id, g.description, g.minChoices, g.maxChoices, o.id, o.description, o.price "
    u"FROM article_modifiers am JOIN modifier_groups g ON g.id = am.id_group "
    u"JOIN modifier_options o ON o.id_group = g.id WHERE am.id_article = :idArticle "
    u"ORDER BY IIF(g.minChoices > 0, 0, 1), am.sortOrder, g.id, o.sortOrder, o.id"_s;

} // namespace

QString Group::rule() const
{
    // With a minimum of 0, a maximum of 1 reads "opcional" and a maximum of 3 "hasta 3".
    if (minChoices == 0)
        return maxChoices == 1 ? u"opcional"_s : u"hasta %1"_s.arg(maxChoices);
    if (minChoices == maxChoices)
        return u"elige %1"_s.arg(minChoices);
    return u"elige de %1 a %2"_s.arg(minChoices).arg(maxChoices);
}

QList<Group> forArticle(Database &db, quint16 idArticle)
{
    QList<Group> groups;
    for (const TArrayOfVariant &row : db.queryRows(kArticleGroupsSql, {int(idArticle)})) {
        // Only the last group is compared, so a group whose rows were split by another's would
        // appear twice.
        const auto id = static_cast<qint32>(RowValues::toInt(row, 0));
        if (groups.isEmpty() || groups.last().id != id)
            groups.append({id, RowValues::toText(row, 1), int(RowValues::toInt(row, 2)), int(RowValues::toInt(row, 3)),
                           {}});
        groups.last().options.append(
            {static_cast<qint32>(RowValues::toInt(row, 4)), RowValues::toText(row, 5), RowValues::toMoney(row, 6)});
    }
    return groups;
}

QString check(const QList<Group> &groups, const QList<qint32> &chosenIds)
{
    // Counts the offered options that were chosen. For ids 3 and 99 with only 3 on offer it ends
    // at 1 against a size of 2, so the choice is refused. A group's own minimum or maximum is
    // reported before that.
    qsizetype known = 0;
    for (const Group &group : groups) {
        const auto count = std::count_if(group.options.cbegin(), group.options.cend(), [&](const Option &o) {
            return chosenIds.contains(o.id);
        });
        known += count;
        if (count < group.minChoices)
            return group.minChoices == 1 ? u"Elige %1."_s.arg(group.description)
                                         : u"Elige al menos %1 en %2."_s.arg(group.minChoices).arg(group.description);
        if (count > group.maxChoices)
            return u"En %1 se eligen hasta %2."_s.arg(group.description).arg(group.maxChoices);
    }
    const QSet<qint32> distinct(chosenIds.cbegin(), chosenIds.cend());
    if (known != chosenIds.size() || distinct.size() != chosenIds.size())
        return u"Opción no disponible."_s;
    return {};
}

QList<Chosen> chosen(const QList<Group> &groups, const QList<qint32> &ids)
{
    // Walking the groups instead of the ids gives the same order whatever order the buttons were
    // pressed in.
    QList<Chosen> out;
    for (const Group &group : groups)
        for (const Option &option : group.options)
            if (ids.contains(option.id))
                out.append({option.id, group.description, option.description, option.price});
    return out;
}

Money extraPrice(const QList<Chosen> &chosenOptions)
{
    Money sum;
    for (const Chosen &c : chosenOptions)
        sum = sum + c.price;
    return sum;
}

QString key(QList<qint32> ids)
{
    // Sorts the numbers before they become text, since as text "12" would come before "3". The
    // list is a copy, so the caller's order stays.
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (const qint32 id : ids)
        parts.append(QString::number(id));
    return parts.join(u',');
}

QString text(const QList<Chosen> &chosenOptions)
{
    QStringList names;
    for (const Chosen &c : chosenOptions)
        names.append(c.optionName);
    return names.join(u", "_s);
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"an article's modifiers", kArticleGroupsSql},
    };
    return list;
}

} // namespace Modifiers
