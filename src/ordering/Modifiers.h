#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QList>
#include <QString>

class Database;

// The choices an article offers with it ("Término", "Extras", "Sin…"): groups
// of options, each option adding its price to one unit of the article. A
// group may require a choice (minChoices) and allows at most maxChoices.
// Widget-free: the modifiers panel shows a list of groups and hands back the
// options chosen; AccountItems stores them with the item.
namespace Modifiers {

struct Option
{
    qint32 id = 0;
    QString description;
    Money price; // added to one unit of the article; 0 or more
};

struct Group
{
    qint32 id = 0;
    QString description;
    int minChoices = 0;
    int maxChoices = 1;
    QList<Option> options;
    bool isRequired() const { return minChoices > 0; }
    // "elige 1", "elige de 1 a 2", "hasta 3", "opcional"
    QString rule() const;
};

// The groups an article offers, with their options: the required ones
// first, then in the article's order. Empty for an article without any.
QList<Group> forArticle(Database &db, quint16 idArticle);

// An option chosen, as the item keeps it: its group's and its own name and
// price at the time it was chosen.
struct Chosen
{
    qint32 idOption = 0;
    QString groupName;
    QString optionName;
    Money price;
    bool operator==(const Chosen &) const = default;
};

// What keeps a choice from being stored, for the waiter; empty when it may
// be: a required group with too few ("Elige Término."), a group with too
// many ("En Extras se eligen hasta 2."), an option the article does not
// offer ("Opción no disponible.").
QString check(const QList<Group> &groups, const QList<qint32> &chosen);
// The chosen options in the groups' order (unknown ids left out).
QList<Chosen> chosen(const QList<Group> &groups, const QList<qint32> &ids);
// What the chosen options add to one unit.
Money extraPrice(const QList<Chosen> &chosen);
// The key two lines of the same choices share: the option ids sorted, as
// "3,7,12"; empty for none.
QString key(QList<qint32> ids);
// How the choices read beside the article: "Medio, Extra queso".
QString text(const QList<Chosen> &chosen);

const QList<SqlStatement> &statements();

} // namespace Modifiers
