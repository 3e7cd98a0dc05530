#pragma once

#include "data/Messages.h"

class Log;

// Messages that also put in the log what every box and popup told the user,
// marked with its level ("ERROR: ", "WARN: ", "INFO: "), then show it through
// the messages they wrap. Questions and file dialogs are not logged. The box
// texts are the program's own and the driver's reasons: no box holds a
// password or a value the user typed.
class LoggedMessages final : public Messages
{
public:
    LoggedMessages(Messages &shown, Log &log) : m_shown(shown), m_log(log) {}

    void showError(const QString &message) override;
    void showInfo(const QString &caption, const QString &message) override;
    void showWarning(const QString &caption, const QString &message) override;
    void showPopup(const QString &message, const QRect &over) override;
    bool askYesNo(const QString &caption, const QString &message) override
    {
        return m_shown.askYesNo(caption, message);
    }
    bool askYesNoDefaultYes(const QString &caption, const QString &message) override
    {
        return m_shown.askYesNoDefaultYes(caption, message);
    }
    std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &initial) override
    {
        return m_shown.askText(caption, prompt, initial);
    }
    std::optional<QString> askPassword(const QString &caption, const QString &prompt) override
    {
        return m_shown.askPassword(caption, prompt);
    }
    std::optional<QString> askChoice(const QString &caption, const QString &prompt, const QStringList &items) override
    {
        return m_shown.askChoice(caption, prompt, items);
    }
    QString openFile(const QString &title, const QString &filter) override { return m_shown.openFile(title, filter); }
    QString saveFile(const QString &title, const QString &proposed, const QString &filter) override
    {
        return m_shown.saveFile(title, proposed, filter);
    }
    QString openPicture(const QString &title) override { return m_shown.openPicture(title); }

private:
    Messages &m_shown;
    Log &m_log;
};
