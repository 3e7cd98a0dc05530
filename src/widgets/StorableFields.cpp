/*
 * Finds the first writable text field in a container whose text cannot be stored, and builds the
 * message for it. The container check picks the fields and hands each one's text to the
 * single-field check, which names the field through its label.
 */
#include "widgets/StorableFields.h"

#include "data/StorableText.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace StorableFields {

QString nameOf(const QWidget *field)
{
    // The whole window is searched, since the label may lie outside the container being checked.
    for (const QLabel *label : field->window()->findChildren<QLabel *>())
        if (label->buddy() == field) {
            QString name = label->text();
            name.remove(u'&');
            while (name.endsWith(u':'))
                name.chop(1);
            return name.trimmed();
        }
    return field->accessibleName();
}

std::optional<Refused> check(QWidget *field, const QString &text)
{
    const QString characters = StorableText::unstorable(text);
    if (characters.isEmpty())
        return std::nullopt;
    return Refused{StorableText::refusal(nameOf(field), characters), field};
}

std::optional<Refused> check(const QWidget *container)
{
    const QWidget *window = container->window();
    for (QWidget *widget : container->findChildren<QWidget *>()) {
        // Visibility is judged relative to the window, so fields on a hidden page are skipped, but
        // a window not yet shown can still be checked.
        if (!widget->isVisibleTo(window) || !widget->isEnabled())
            continue;
        std::optional<Refused> refused;
        if (auto *line = qobject_cast<QLineEdit *>(widget); line && !line->isReadOnly()) {
            if (qobject_cast<const QAbstractSpinBox *>(line->parentWidget()))
                continue; // a number
            refused = check(line, line->text());
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget); plain && !plain->isReadOnly()) {
            refused = check(plain, plain->toPlainText());
        }
        if (refused)
            return refused;
    }
    return std::nullopt;
}

} // namespace StorableFields
