#pragma once

#include "widgets/Section.h"

class Connector;
class Database;
class LoginPage;
class Messages;
class ServiceModel;
struct TSession;

// TabInput, the login page, as a section. Entering it logs the user out;
// once it shows, connectSaved() opens the database with the saved settings
// and lists the users who may log in. "Aceptar" logs the chosen one in; the
// database box tests other settings and browses for the file.
class LoginSection final : public Section
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginSection)

public:
    LoginSection(Database &db, TSession &session, Messages &messages, Connector &connector, ServiceModel &service,
                 QObject *parent = nullptr);

    QWidget *page() override;
    LoginPage *loginPage() const { return m_page; }
    void enter() override;
    void leave() override;
    // what the page holds goes, then it comes again
    void reload() override;

    // The page on screen: the database box closed, showing the saved
    // settings, and the connection tried with them. True when connected.
    bool connectSaved();

signals:
    // A connection was tried (the server station's duties follow it).
    void connectionTried(bool connected);
    void loggedIn();
    // A notice for the popup over the main window.
    void notice(const QString &message);

private:
    // The connection tried with the settings of the database box; on
    // failure the box shows the saved ones again and the page says why.
    bool connectDatabase(bool showSuccessMessage);
    void fillUsers();
    void BtnOkClick();
    void BtnTestClick();
    void BtnPathClick();

    Database &m_db;
    TSession &m_session;
    Messages &m_messages;
    Connector &m_connector;
    ServiceModel &m_service;
    LoginPage *m_page;
};
