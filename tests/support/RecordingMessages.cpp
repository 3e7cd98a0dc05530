/*
 * Stands in for the user in front of the program's boxes: each call appends a Shown entry, and a
 * question then takes the first answer from its queue. The queues are used up as they are read, so
 * a test fills them before the code under test asks. What happens on an empty queue differs by
 * question: a text box accepts its proposal, password and choice boxes are cancelled, file dialogs
 * return an empty string, and a yes/no question can fail the test.
 */
#include "RecordingMessages.h"

#include <QTest>

using namespace Qt::StringLiterals;

void RecordingMessages::showError(const QString &message)
{
    shown.append({u"error"_s, u"Error"_s, message, {}});
}

void RecordingMessages::showInfo(const QString &caption, const QString &message)
{
    shown.append({u"info"_s, caption, message, {}});
}

void RecordingMessages::showWarning(const QString &caption, const QString &message)
{
    shown.append({u"warning"_s, caption, message, {}});
}

void RecordingMessages::showPopup(const QString &message, const QRect &over)
{
    shown.append({u"popup"_s, u"Error"_s, message, over});
}

bool RecordingMessages::askYesNoDefaultYes(const QString &caption, const QString &message)
{
    const bool yes = askYesNo(caption, message);
    // askYesNo() has just appended its entry as "ask"; only the kind is changed, so that a test
    // can tell which default button was used.
    shown.last().kind = u"ask yes"_s;
    return yes;
}

bool RecordingMessages::askYesNo(const QString &caption, const QString &message)
{
    shown.append({u"ask"_s, caption, message, {}});
    if (!yesNoAnswers.isEmpty())
        return yesNoAnswers.takeFirst();
    if (answerYesByDefault)
        return true;
    // qFail() records the failure but does not leave the function, so the caller still needs an
    // answer.
    QTest::qFail(qPrintable(u"nobody answers \"%1\": %2"_s.arg(caption, message)), __FILE__, __LINE__);
    return false;
}

void RecordingMessages::answerTexts(const QStringList &typed)
{
    // Answers left from before are dropped. For "a" and "b" the queue becomes "a", "b", cancelled.
    textAnswers.clear();
    for (const QString &text : typed)
        textAnswers.append(text);
    textAnswers.append(std::nullopt);
}

std::optional<QString> RecordingMessages::askText(const QString &caption, const QString &prompt, const QString &initial)
{
    shown.append({u"text"_s, caption, prompt, {}});
    proposedTexts.append(initial);
    // An empty queue means the user accepts the proposed text; a queued nullopt means the box is
    // cancelled.
    return textAnswers.isEmpty() ? std::optional<QString>(initial) : textAnswers.takeFirst();
}

std::optional<QString> RecordingMessages::askPassword(const QString &caption, const QString &prompt)
{
    shown.append({u"password"_s, caption, prompt, {}});
    if (passwordAnswers.isEmpty())
        return std::nullopt;
    return passwordAnswers.takeFirst();
}

std::optional<QString> RecordingMessages::askChoice(const QString &caption, const QString &prompt,
                                                    const QStringList &items)
{
    shown.append({u"choice"_s, caption, prompt, {}});
    offeredChoices.append(items);
    return choiceAnswers.isEmpty() ? std::nullopt : choiceAnswers.takeFirst();
}

QString RecordingMessages::openFile(const QString &title, const QString &filter)
{
    shown.append({u"file"_s, title, filter, {}});
    // openFile(), saveFile() and openPicture() share this one queue, so the answers must be in the
    // order in which the dialogs appear.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString RecordingMessages::saveFile(const QString &title, const QString &proposed, const QString &filter)
{
    shown.append({u"save"_s, title, filter, {}});
    proposedFiles.append(proposed);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString RecordingMessages::openPicture(const QString &title)
{
    shown.append({u"picture"_s, title, {}, {}});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QStringList RecordingMessages::errors() const
{
    QStringList result;
    for (const Shown &s : shown)
        if (s.kind == u"error")
            result.append(s.message);
    return result;
}

QStringList RecordingMessages::popups() const
{
    QStringList result;
    for (const Shown &s : shown)
        if (s.kind == u"popup")
            result.append(s.message);
    return result;
}
