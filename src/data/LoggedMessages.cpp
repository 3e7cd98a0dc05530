/*
 * Writes each message to the log before passing it unchanged to the wrapped Messages, so the
 * record exists before anything is shown. The "ERROR: " mark is also a start that LogFile takes
 * for an error and writes to disk at once.
 */
#include "data/LoggedMessages.h"

#include "data/Log.h"

using namespace Qt::StringLiterals;

namespace {

// No caption, no colon: the message stands alone.
QString captioned(const QString &caption, const QString &message)
{
    return caption.isEmpty() ? message : caption + u": "_s + message;
}

} // namespace

void LoggedMessages::showError(const QString &message)
{
    m_log.append(u"ERROR: "_s + message);
    m_shown.showError(message);
}

void LoggedMessages::showInfo(const QString &caption, const QString &message)
{
    m_log.append(u"INFO: "_s + captioned(caption, message));
    m_shown.showInfo(caption, message);
}

void LoggedMessages::showWarning(const QString &caption, const QString &message)
{
    m_log.append(u"WARN: "_s + captioned(caption, message));
    m_shown.showWarning(caption, message);
}

void LoggedMessages::showPopup(const QString &message, const QRect &over)
{
    m_log.append(u"INFO: "_s + message);
    m_shown.showPopup(message, over);
}
