/*
 * Gives each test its own copy of a template database and an open connection to it, on the server
 * or embedded in a temporary folder; whether m_dir holds a value later tells the destructor which
 * of the two it was.
 */
#include "DatabaseFixture.h"

#include <QFile>

using namespace Qt::StringLiterals;

DatabaseFixture::DatabaseFixture(TestDatabase::Kind kind, Where where) : m_db(m_messages, m_log)
{
    ConnectionSettings settings;
    DatabaseCredentials credentials{u"SYSDBA"_s, QString()};
    if (where == Where::OnServer) {
        m_path = TestDatabase::copyTemplateForServer(kind);
        settings = {TestDatabase::serverHost(), QString::number(TestDatabase::serverPort()), m_path};
        credentials.password = TestDatabase::serverPassword();
    } else {
        m_dir.emplace();
        if (!m_dir->isValid())
            qFatal("cannot make a temporary folder: %s", qPrintable(m_dir->errorString()));
        m_path = TestDatabase::copyTemplate(m_dir->path(), kind);
        settings = {QString(), QString(), m_path};
    }
    QString error;
    if (!m_db.open(settings, credentials, &error))
        qFatal("cannot open %s: %s", qPrintable(m_path), qPrintable(error));
}

DatabaseFixture::~DatabaseFixture()
{
    // Closed while the file still exists: below it is removed from the server, or m_dir deletes
    // its folder after this body.
    m_db.close();
    // an embedded copy goes with its temporary folder
    if (!m_dir)
        QFile::remove(m_path);
}
