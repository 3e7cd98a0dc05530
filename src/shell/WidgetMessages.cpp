/*
 * Puts notices and questions on screen with Qt's standard dialogs, parented to m_parent. Those
 * calls block until the user answers; only the popup goes elsewhere, through the m_popup callback.
 * The text and choice questions return nullopt on cancel, so an accepted empty text stays
 * distinct, while the file pickers return an empty string.
 */
#include "shell/WidgetMessages.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

using namespace Qt::StringLiterals;

void WidgetMessages::showError(const QString &message)
{
    QMessageBox::critical(m_parent, u"Error"_s, message, QMessageBox::Ok);
}

void WidgetMessages::showInfo(const QString &caption, const QString &message)
{
    QMessageBox::information(m_parent, caption, message, QMessageBox::Ok);
}

void WidgetMessages::showWarning(const QString &caption, const QString &message)
{
    QMessageBox::warning(m_parent, caption, message, QMessageBox::Ok);
}

void WidgetMessages::showPopup(const QString &message, const QRect &over)
{
    // The callback is optional; without one the message is dropped.
    if (m_popup)
        m_popup(message, over);
}

bool WidgetMessages::askYesNo(const QString &caption, const QString &message)
{
    // No is the default button, so pressing Enter straight away or closing the box counts as a
    // refusal.
    return QMessageBox::warning(m_parent, caption, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool WidgetMessages::askYesNoDefaultYes(const QString &caption, const QString &message)
{
    // Here Enter accepts, but Escape still answers No.
    return QMessageBox::question(m_parent, caption, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

std::optional<QString> WidgetMessages::askText(const QString &caption, const QString &prompt, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, initial, &ok);
    // Only ok tells cancel from an empty entry, since getText returns an empty string for both.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> WidgetMessages::askPassword(const QString &caption, const QString &prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Password, {}, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> WidgetMessages::askChoice(const QString &caption, const QString &prompt,
                                                 const QStringList &items)
{
    bool ok = false;
    // Starts on the first entry and isn't editable, so the user can pick from items but not type
    // another value.
    const QString chosen = QInputDialog::getItem(m_parent, caption, prompt, items, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    return chosen;
}

QString WidgetMessages::openFile(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, {}, filter);
}

QString WidgetMessages::saveFile(const QString &title, const QString &proposed, const QString &filter)
{
    // The proposed name is preselected, and an empty result means the user cancelled.
    return QFileDialog::getSaveFileName(m_parent, title, proposed, filter);
}

QString WidgetMessages::openPicture(const QString &title)
{
    return QFileDialog::getOpenFileName(m_parent, title, {},
                                        u"Imagen (*.png *.bmp *.jpeg *.jpg *.gif)"_s);
}
