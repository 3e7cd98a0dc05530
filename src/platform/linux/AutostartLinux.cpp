// The desktop sessions of Linux (GNOME, KDE, Xfce, LXQt...) start what the
// XDG autostart folder lists: one desktop entry per program, in
// $XDG_CONFIG_HOME/autostart, ~/.config/autostart when the variable is unset.
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

QString configHome()
{
    // a relative path is not a valid XDG_CONFIG_HOME: the default applies
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + u"/.config"_s;
}

QString autostartFolder()
{
    return configHome() + u"/autostart"_s;
}

// A value of type string: a backslash doubled, control characters as \n,
// \t and \r, and a blank at either end as \s, since readers trim blanks
// around a value.
QString stringValue(const QString &text)
{
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'\\':
            value += u"\\\\"_s;
            break;
        case u'\n':
            value += u"\\n"_s;
            break;
        case u'\t':
            value += u"\\t"_s;
            break;
        case u'\r':
            value += u"\\r"_s;
            break;
        case u' ':
            value += i == 0 || i == text.size() - 1 ? u"\\s"_s : u" "_s;
            break;
        default:
            value += c;
        }
    }
    return value;
}

// One argument of an Exec key: in double quotes, with the characters a quoted
// argument reserves (", `, $ and \) after a backslash; then escaped as every
// string value is, and a percent sign doubled so that it is not taken for a
// field code.
QString execArgument(const QString &argument)
{
    QString quoted = u"\""_s;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return stringValue(quoted).replace(u'%', u"%%"_s);
}

} // namespace

namespace Autostart {

QString entryPath()
{
    return autostartFolder() + u"/velarmo.desktop"_s;
}

bool enable(const QString &executable, const QString &workingDir)
{
    if (executable.isEmpty() || !QDir::isAbsolutePath(workingDir) || !QDir().mkpath(autostartFolder()))
        return false;
    // Path: the session starts the program where its settings are, not in
    // the home folder
    const QString entry = u"[Desktop Entry]\n"
                          u"Type=Application\n"
                          u"Name=Velarmo\n"
                          u"Exec="_s +
                          execArgument(executable) +
                          u"\n"
                          u"Path="_s +
                          stringValue(QDir::cleanPath(workingDir)) +
                          u"\n"
                          u"X-GNOME-Autostart-enabled=true\n"_s;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = entry.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool disable()
{
    const QFileInfo entry(entryPath());
    if (!entry.exists() && !entry.isSymLink())
        return true;
    return QFile::remove(entry.filePath());
}

bool isEnabled()
{
    return QFileInfo(entryPath()).isFile();
}

} // namespace Autostart
