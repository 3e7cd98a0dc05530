#pragma once

#include "data/Messages.h"

#include <QList>
#include <QRect>
#include <QStringList>

// Messages for tests: every box shown is recorded with what it was given, and
// the answers to questions are given in advance. A question nobody queued an
// answer for fails the test (and is answered No): a test must say what the
// user answers.
class RecordingMessages final : public Messages
{
public:
    struct Shown
    {
        QString
            kind; // "error", "info", "warning", "popup", "ask", "ask yes" (Yes by default), "text", "password",
                  // "choice", "file", "save", "picture"
        QString caption;
        QString message; // a file dialog's filter
        QRect over;      // where a popup was shown
    };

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

    // Answers for the next questions, taken in order.
    QList<bool> yesNoAnswers;
    // Yes to every question nobody queued an answer for (for tests that are not about questions).
    bool answerYesByDefault = false;
    QList<std::optional<QString>> textAnswers;
    // The next input dialogs answered with each text in turn and the one
    // after cancelled, so that a dialog asked again until it is happy ends.
    void answerTexts(const QStringList &typed);
    // The text each input dialog proposed, in order.
    QStringList proposedTexts;
    // Passwords typed in the next password boxes; a box with none queued is cancelled.
    QList<QString> passwordAnswers;
    // Choices made in the next choice boxes (nothing: cancelled); a box with
    // none queued is cancelled. The items each box offered, in order.
    QList<std::optional<QString>> choiceAnswers;
    QList<QStringList> offeredChoices;
    QStringList fileAnswers; // for the open and save dialogs alike
    // The full name each save dialog proposed, in order.
    QStringList proposedFiles;

    QList<Shown> shown;
    QStringList errors() const;
    QStringList popups() const;
    void clear() { shown.clear(); }
};
