#pragma once

#include <QString>

#include <optional>

class QWidget;

// The check every window runs before it saves what was typed: the first
// text field the user can type in whose text the database cannot keep
// (StorableText), and what to tell him, naming the field by its label.
namespace StorableFields {

struct Refused
{
    QString message;
    QWidget *field = nullptr;
};

// Over the line edits and plain text edits inside container that are shown,
// enabled and writable, in the order they were made.
std::optional<Refused> check(const QWidget *container);
// The same for one field.
std::optional<Refused> check(QWidget *field, const QString &text);
// A field's name as its label shows it ("Nombre" of "Nombre:"), or its
// accessible name; empty when it has neither.
QString nameOf(const QWidget *field);

} // namespace StorableFields
