#pragma once

#include <QString>

#include <optional>

// The forms of the codes and numbers the editors take as text: a Mexican
// postal code, a phone number and an RFC. An empty text is always allowed
// (they are optional); a typed one must have the form. Widget-free: the
// windows ask before saving, and limit the typing with the same patterns.
namespace FieldFormats {

// The patterns a field's typing is limited to (a keyboard of the screen
// goes past them; the checks below do not).
QString postalCodeTyping(); // up to five digits
QString phoneTyping();      // digits, blanks and + - ( ) .

// Why the text is not of the form, empty when it is.
QString postalCodeRefusal(const QString &text);
QString phoneRefusal(const QString &text);
QString rfcRefusal(const QString &text);

} // namespace FieldFormats
