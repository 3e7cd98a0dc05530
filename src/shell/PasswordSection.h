#pragma once

#include "widgets/Section.h"

class Database;
class Messages;
class PasswordPage;
struct TSession;

// TabPassword, "Mi contraseña", as a section: "Aceptar" changes the user's
// own password; leaving the page empties its boxes.
class PasswordSection final : public Section
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordSection)

public:
    PasswordSection(Database &db, TSession &session, Messages &messages, QObject *parent = nullptr);

    QWidget *page() override;
    void enter() override {}
    void leave() override;
    // what the page holds goes, then it comes again
    void reload() override { leave(); }

signals:
    // The password was changed, or "Cancelar": the user is done here.
    void finished();
    // A notice for the popup over the main window.
    void notice(const QString &message);

private:
    void BtnOkPassClick();

    Database &m_db;
    TSession &m_session;
    Messages &m_messages;
    PasswordPage *m_page;
};
