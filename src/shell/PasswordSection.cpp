/*
 * Carries the password page's input to Login::changeOwnPassword and applies the step it returns to
 * the boxes. Success and "Cancelar" both end in the finished signal, and the boxes are emptied in
 * leave.
 */
#include "shell/PasswordSection.h"

#include "data/Login.h"
#include "data/Messages.h"
#include "shell/PasswordPage.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

PasswordSection::PasswordSection(Database &db, TSession &session, Messages &messages, QObject *parent)
    : Section(parent), m_db(db), m_session(session), m_messages(messages), m_page(new PasswordPage)
{
    connect(m_page->BtnOkPass, &QPushButton::clicked, this, &PasswordSection::BtnOkPassClick);
    // Signal to signal: cancelling changes nothing here and only announces the end.
    connect(m_page->BtnCancelPass, &QPushButton::clicked, this, &PasswordSection::finished);
}

QWidget *PasswordSection::page()
{
    return m_page;
}

void PasswordSection::leave()
{
    m_page->clearBoxes();
}

void PasswordSection::BtnOkPassClick()
{
    const Login::PasswordChangeStep step = Login::changeOwnPassword(
        m_db, m_session, m_page->EdPassOld->text(), m_page->EdPassNew->text(), m_page->EdConfirm->text());
    if (step.done) {
        m_messages.showInfo(u"Contraseña actualizada"_s, u"Tu contraseña ha sido actualizada."_s);
        emit finished();
        return;
    }
    // Clearing comes before the focus is set and also disables BtnOkPass through the boxes'
    // textChanged.
    if (step.clearAll)
        m_page->clearBoxes();
    if (step.clearNewAndConfirm) {
        m_page->EdPassNew->clear();
        m_page->EdConfirm->clear();
    }
    switch (step.focus) {
    case Login::Field::Old:
        m_page->EdPassOld->setFocus();
        break;
    case Login::Field::New:
        m_page->EdPassNew->setFocus();
        break;
    case Login::Field::Confirm:
        m_page->EdConfirm->setFocus();
        break;
    case Login::Field::None:
        break;
    }
    // The message is empty when storing the password failed, since that error has already been
    // shown; the boxes then keep their text.
    if (!step.message.isEmpty())
        emit notice(step.message);
}
