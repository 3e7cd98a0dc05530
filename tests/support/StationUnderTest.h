#pragma once

#include "floor/ServiceModel.h"
#include "shell/LoginPage.h"
#include "shell/UnMain.h"
#include "support/TestDatabase.h"
#include "support/WindowParts.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

// A station as the tests play it: a main window working in a temporary
// folder on a copy of the demo database, started up to its login page.
// (Header-only: the tests that use it link the windows.)
class StationUnderTest final
{
    Q_DISABLE_COPY_MOVE(StationUnderTest)

public:
    explicit StationUnderTest(Messages &messages) : m_previousDir(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        TestDatabase::copyTemplate(m_dir.path(), TestDatabase::Kind::Demo, QStringLiteral("database.fdb"));
        qputenv("VELARMO_PROCESSOR_ID", "BFEBFBFF000906EA");
        m_window = std::make_unique<TFrMain>(&messages);
        m_window->resize(1280, 800);
    }

    ~StationUnderTest()
    {
        m_window.reset();
        QDir::setCurrent(m_previousDir);
        qunsetenv("VELARMO_PROCESSOR_ID");
    }

    TFrMain &window() { return *m_window; }

    // Shows the window and waits for the login page, connected.
    bool start()
    {
        m_window->show();
        return QTest::qWaitFor([this] { return m_window->currentPage() == TFrMain::TabInput; }, 10000);
    }

    // Logs in through the login page's boxes; true when the floor shows.
    bool logIn(const QString &user, const QString &password)
    {
        LoginPage *login = part<LoginPage>(m_window.get(), QStringLiteral("TabInput"));
        login->CbUsers->setCurrentIndex(login->CbUsers->findText(user));
        login->EdPass->setText(password);
        login->BtnOk->click();
        return m_window->currentPage() == TFrMain::TabTablesFisical;
    }

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<TFrMain> m_window;
};
