#include "RecordingMessages.h"

using namespace Qt::StringLiterals;

void RecordingMessages::showError(const QString &message)
{
    shown.append({u"error"_s, u"Error"_s, message});
}

void RecordingMessages::showInfo(const QString &caption, const QString &message)
{
    shown.append({u"info"_s, caption, message});
}

void RecordingMessages::showWarning(const QString &caption, const QString &message)
{
    shown.append({u"warning"_s, caption, message});
}

void RecordingMessages::showPopup(const QString &message, const QRect &)
{
    shown.append({u"popup"_s, u"Error"_s, message});
}

bool RecordingMessages::askYesNo(const QString &caption, const QString &message)
{
    shown.append({u"ask"_s, caption, message});
    return yesNoAnswers.isEmpty() ? true : yesNoAnswers.takeFirst();
}

std::optional<QString> RecordingMessages::askText(const QString &caption, const QString &prompt, const QString &initial)
{
    shown.append({u"text"_s, caption, prompt});
    return textAnswers.isEmpty() ? std::optional<QString>(initial) : textAnswers.takeFirst();
}

QString RecordingMessages::openFile(const QString &title, const QString &)
{
    shown.append({u"file"_s, title, {}});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString RecordingMessages::openPicture(const QString &title)
{
    shown.append({u"picture"_s, title, {}});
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
