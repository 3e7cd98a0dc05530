#pragma once

#include "data/Messages.h"

#include <QList>
#include <QStringList>

// Messages for tests: every box shown is recorded, and the answers to
// questions are given in advance (Yes by default).
class RecordingMessages final : public Messages
{
public:
    struct Shown
    {
        QString kind; // "error", "info", "warning", "popup", "ask", "text", "file", "picture"
        QString caption;
        QString message;
    };

    void showError(const QString &message) override;
    void showInfo(const QString &caption, const QString &message) override;
    void showWarning(const QString &caption, const QString &message) override;
    void showPopup(const QString &message, const QRect &over) override;
    bool askYesNo(const QString &caption, const QString &message) override;
    std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &initial) override;
    QString openFile(const QString &title, const QString &filter) override;
    QString openPicture(const QString &title) override;

    // Answers for the next questions, taken in order.
    QList<bool> yesNoAnswers;
    QList<std::optional<QString>> textAnswers;
    QStringList fileAnswers;

    QList<Shown> shown;
    QStringList errors() const;
    QStringList popups() const;
    void clear() { shown.clear(); }
};
