/*
 * Plays a station by pointing process-wide state, the current directory and one environment
 * variable, at a temporary folder before building the main window. After construction, start()
 * must bring up the login page before logIn() and then openTable() can drive the window, each
 * reporting whether the expected page was reached.
 */
#include "StationUnderTest.h"

#include "floor/FloorSection.h"
#include "shell/LoginPage.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/TestDatabase.h"
#include "support/WindowParts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

StationUnderTest::StationUnderTest(Messages &messages) : m_previousDir(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    TestDatabase::copyTemplate(m_dir.path(), TestDatabase::Kind::Demo, u"database.fdb"_s);
    qputenv("VELARMO_PROCESSOR_ID", m_processorId);
    m_window = std::make_unique<TFrMain>(&messages);
    m_window->resize(1280, 800);
}

StationUnderTest::StationUnderTest(Messages &messages, const QString &dataIni, const QByteArray &processorId)
    : m_previousDir(QDir::currentPath()), m_processorId(processorId)
{
    QDir::setCurrent(m_dir.path());
    QFile file(m_dir.filePath(u"data.ini"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(dataIni.toUtf8()) < 0)
        qFatal("cannot write data.ini");
    // Closing flushes the buffered text, so the window created below finds the complete file.
    file.close();
    qputenv("VELARMO_PROCESSOR_ID", m_processorId);
    m_window = std::make_unique<TFrMain>(&messages);
    m_window->resize(1280, 800);
}

StationUnderTest::~StationUnderTest()
{
    // The window goes while its folder is still current; m_dir is destroyed after this body, once
    // the process has left the folder.
    m_window.reset();
    QDir::setCurrent(m_previousDir);
    qunsetenv("VELARMO_PROCESSOR_ID");
}

bool StationUnderTest::start()
{
    // the station connects from its own folder, as the computer it plays
    QDir::setCurrent(m_dir.path());
    // Another station constructed or started since then has changed both process-wide settings, so
    // they are set again before connecting.
    qputenv("VELARMO_PROCESSOR_ID", m_processorId);
    m_window->show();
    return QTest::qWaitFor([this] { return m_window->currentPage() == TFrMain::TabInput; }, 10000);
}

bool StationUnderTest::logIn(const QString &user, const QString &password)
{
    LoginPage *login = part<LoginPage>(m_window.get(), u"TabInput"_s);
    login->CbUsers->setCurrentIndex(login->CbUsers->findText(user));
    login->EdPass->setText(password);
    login->BtnOk->click();
    // Read straight after the click without waiting, so only a page change made within the click
    // counts.
    return m_window->currentPage() == TFrMain::TabTablesFisical;
}

bool StationUnderTest::openTable(const QString &description)
{
    part<FloorSection>(m_window.get(), u"FloorSection"_s)->PnTableClick(DemoRows::tableId(m_window->db(), description));
    return m_window->currentPage() == TFrMain::TabAccountOpen;
}
