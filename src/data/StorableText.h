#pragma once

#include <QString>

// What the database can keep of a text: its texts are Latin-1 (Spanish
// letters, accents, ñ, ¿ ¡ and the usual signs), so an emoji, a euro sign or
// typographic quotes would come back from the server as a failed statement.
// The windows refuse such a text before saving, saying which field and which
// characters.
namespace StorableText {

// The characters of text the database cannot keep, each once, in the order
// they appear (empty: it can keep all of it).
QString unstorable(const QString &text);
// The text without them (what a search can look for).
QString withoutUnstorable(const QString &text);
// What the user is told: the field by its label and the characters.
QString refusal(const QString &field, const QString &characters);

} // namespace StorableText
