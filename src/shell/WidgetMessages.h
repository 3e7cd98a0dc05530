/*
 * Fulfils the Messages interface for a widget program, so callers that hold a Messages can notify,
 * ask or pick files without touching widget classes. It keeps two things from construction: the
 * parent widget and a callable for the popup notice. Questions with a typed or chosen answer come
 * back as std::optional, so no answer can be told from an empty one.
 */
#pragma once

#include "data/Messages.h"

#include <functional>

class QWidget;

// The real message boxes and dialogs, parented to the main window. The popup
// notice belongs to the main window, which hands in how to show it.
class WidgetMessages final : public Messages
{
public:
    using PopupShower = std::function<void(const QString &, const QRect &)>;

    WidgetMessages(QWidget *parent, PopupShower popup) : m_parent(parent), m_popup(std::move(popup)) {}

    void showError(const QString &message) override;
    void showInfo(const QString &caption, const QString &message) override;
    void showWarning(const QString &caption, const QString &message) override;
    void showPopup(const QString &message, const QRect &over) override;
    bool askYesNo(const QString &caption, const QString &message) override;
    bool askYesNoDefaultYes(const QString &caption, const QString &message) override;
    std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &initial) override;
    std::optional<QString> askPassword(const QString &caption, const QString &prompt) override;
    std::optional<QString> askChoice(const QString &caption, const QString &prompt, const QStringList &items) override;
    QString openFile(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &proposed, const QString &filter) override;
    QString openPicture(const QString &title) override;

private:
    // A plain pointer that this class does not delete; the widget has to outlive its use here.
    QWidget *m_parent;
    PopupShower m_popup;
};
