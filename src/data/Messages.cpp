/*
 * Builds the Spanish questions asked before deleting or leaving unsaved, and passes on the yes or
 * no that askYesNo returns.
 */
#include "data/Messages.h"

using namespace Qt::StringLiterals;

QString confirmDeleteCaption(const QString &noun)
{
    return u"Eliminar "_s + noun;
}

QString confirmDeleteText(const QString &noun, bool masculine)
{
    // One flag picks both the article and the ending, so they agree with the noun.
    return u"¿Estás segur@ de elimnar "_s + (masculine ? u"el "_s : u"la "_s) + noun + u" seleccionad"_s +
           (masculine ? u"o?"_s : u"a?"_s);
}

bool confirmDelete(Messages &messages, const QString &noun, bool masculine)
{
    return messages.askYesNo(confirmDeleteCaption(noun), confirmDeleteText(noun, masculine));
}

bool confirmExitWithoutSaving(Messages &messages)
{
    return messages.askYesNo(u"Salir sin guardar"_s, u"¿Estás segur@ de salir sin guardar?"_s);
}
