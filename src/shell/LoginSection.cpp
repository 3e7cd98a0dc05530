/*
 * Joins the login page to the connector, the session and the login rules. A connection attempt
 * reads the settings from the page's boxes, reports its result by signal and, when it worked,
 * lists the connector's users. Pressing "Aceptar" takes the user at the chosen position of that
 * list, and loggedIn is emitted once the session is filled. Entering the section logs out, but
 * connecting is a separate call to connectSaved.
 */
#include "shell/LoginSection.h"

#include "data/Login.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "floor/ServiceModel.h"
#include "shell/Connector.h"
#include "shell/LoginPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

LoginSection::LoginSection(Database &db, TSession &session, Messages &messages, Connector &connector,
                           ServiceModel &service, QObject *parent)
    : Section(parent), m_db(db), m_session(session), m_messages(messages), m_connector(connector), m_service(service),
      m_page(new LoginPage)
{
    connect(m_page->BtnOk, &QPushButton::clicked, this, &LoginSection::BtnOkClick);
    connect(m_page->BtnTest, &QPushButton::clicked, this, &LoginSection::BtnTestClick);
    connect(m_page->BtnPath, &QPushButton::clicked, this, &LoginSection::BtnPathClick);
    connect(m_page->BtnCancel, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
}

QWidget *LoginSection::page()
{
    return m_page;
}

void LoginSection::enter()
{
    m_session.logOut();
    m_service.clear();
}

void LoginSection::leave()
{
    m_connector.clearUsers();
    // The typed password must not remain for whoever opens the page next.
    m_page->EdPass->clear();
}

void LoginSection::reload()
{
    // Clears and logs out only; the connection is not tried again here.
    leave();
    enter();
}

bool LoginSection::connectSaved()
{
    m_page->setDatabaseBoxShown(false);
    // Must precede connectDatabase, which takes its settings from these boxes and not from the
    // saved file.
    m_page->showSettings(ConnectionSettings::read(m_connector.settingsDir()));
    m_page->EdPass->setFocus();
    return connectDatabase(false);
}

bool LoginSection::connectDatabase(bool showSuccessMessage)
{
    // Emptied before the attempt, so a failure leaves no users of the previous connection to
    // choose from.
    m_page->CbUsers->clear();
    const bool connected = m_connector.connectDatabase(m_page->typedSettings(), showSuccessMessage);
    // Emitted before the users are listed, so a directly connected slot runs while the box is
    // still empty.
    emit connectionTried(connected);
    if (connected) {
        fillUsers();
    } else {
        // the boxes show the saved settings again, not what was typed
        m_page->showSettings(ConnectionSettings::read(m_connector.settingsDir()));
    }
    // Refilling the list does not trigger this by itself, and the button depends on the user
    // count.
    m_page->EdPassChange();
    // the reason shows on the page: a refused credentials file says how to mend it
    m_page->setConnected(connected, m_connector.lastError());
    return connected;
}

// Adds the users in the connector's order, because BtnOkClick uses the box's index to look up the
// same list. With ids 3, 7 and 9 and a lastUserId of 7, index 1 is selected; a lastUserId of 0 or
// one not found selects the first.
void LoginSection::fillUsers()
{
    QComboBox *box = m_page->CbUsers;
    box->clear();
    int selected = 0;
    const QList<TUser> &users = m_connector.users();
    for (qsizetype i = 0; i < users.size(); ++i) {
        box->addItem(users.at(i).username);
        if (users.at(i).id == m_session.lastUserId && m_session.lastUserId != 0)
            selected = int(i);
    }
    if (box->count() > 0)
        box->setCurrentIndex(selected);
}

void LoginSection::BtnOkClick()
{
    const int index = m_page->CbUsers->currentIndex();
    const QList<TUser> &users = m_connector.users();
    // Stands when the box is empty, so logIn is not called at all in that case.
    Login::Outcome outcome = Login::Outcome::EmptyPassword;
    int retryAfterSeconds = 0;
    if (!m_page->EdPass->text().isEmpty()) {
        if (index < 0 || index >= users.size())
            return; // nobody to log in: the button is disabled then
        outcome = Login::logIn(m_db, m_session, users.at(index), m_page->EdPass->text(), &retryAfterSeconds);
    }
    switch (outcome) {
    case Login::Outcome::EmptyPassword:
        m_page->EdPass->setFocus();
        emit notice(Login::message(outcome));
        return;
    case Login::Outcome::WrongPassword:
    case Login::Outcome::TooManyAttempts:
        m_page->EdPass->clear();
        m_page->EdPass->setFocus();
        emit notice(Login::message(outcome, retryAfterSeconds));
        return;
    // Shown as an error through Messages rather than as a passing notice, since typing the
    // password again will not help.
    case Login::Outcome::NoPermissions:
        m_page->EdPass->clear();
        m_page->EdPass->setFocus();
        m_messages.showError(Login::message(outcome));
        return;
    case Login::Outcome::LoggedIn:
        break;
    }
    // Set before loggedIn is emitted, so its receivers find the name in the session.
    m_session.userName = m_page->CbUsers->currentText();
    emit loggedIn();
}

void LoginSection::BtnTestClick()
{
    if (!connectDatabase(true))
        emit notice(u"Error al conectar a la base de datos."_s);
}

void LoginSection::BtnPathClick()
{
    // An empty name means no file was chosen and the box keeps its path. A chosen file only fills
    // the box; no connection is tried until "Prueba" is pressed.
    const QString file = m_messages.openFile(u"Abrir base de datos"_s, u"database (*.fdb)"_s);
    if (!file.isEmpty())
        m_page->EdPath->setText(file);
}
