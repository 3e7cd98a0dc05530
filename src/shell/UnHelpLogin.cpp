/*
 * Shows who can log in, in a window placed beside the login box. The caller sets the facts first
 * and then calls showBeside(), since the placing in showEvent() uses the size that the text gave
 * the window. Every way of closing ends in closing(), which runs the "do not show again" callback
 * at most once per showing.
 */
#include "shell/UnHelpLogin.h"

#include "InstallationDefaults.h"
#include "widgets/WindowLook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// These flags give a title bar without a close button. The window is not modal, so the user can
// type in the login page while reading.
TFrHelpLogin::TFrHelpLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"FrHelpLogin"_s);
    setWindowTitle(u"Ayuda"_s);
    setModal(false);
    setBackground(this, QColor(197, 204, 241));

    // A first text that gives the label a size; setFacts() replaces it.
    LbHelp = new QLabel(helpText({{u"admin"_s}, true}), this);
    LbHelp->setObjectName(u"LbHelp"_s);
    LbHelp->setWordWrap(true);
    LbHelp->setAlignment(Qt::AlignCenter);
    LbHelp->setMinimumWidth(320);
    ChkIsHided = new QCheckBox(u"No volver a mostrar"_s, this);
    ChkIsHided->setObjectName(u"ChkIsHided"_s);
    Button1 = new QPushButton(u"Cerrar"_s, this);
    Button1->setObjectName(u"Button1"_s);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LbHelp);
    layout->addWidget(ChkIsHided);
    layout->addWidget(Button1, 0, Qt::AlignCenter);
}

QString TFrHelpLogin::helpText(const Login::HelpFacts &facts)
{
    QStringList quoted;
    for (const QString &user : facts.users)
        quoted.append(u'"' + user + u'"');
    // One user has a sentence of its own and an empty list another. Three users ana, luis and eva
    // give "ana", "luis" y "eva": all but the last are joined by commas.
    QString text = quoted.size() == 1 ? u"Sólo existe el usuario %1."_s.arg(quoted.first())
                   : quoted.isEmpty() ? u"No hay usuarios autorizados para entrar."_s
                                      : u"Pueden entrar los usuarios %1 y %2."_s.arg(quoted.mid(0, quoted.size() - 1).join(u", "_s), quoted.last());
    if (facts.adminHasInitialPassword)
        text += u" El usuario \"admin\" tiene todavía la contraseña inicial \"%1\": cámbiala."_s.arg(
            QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD));
    else
        text += u" Entra con tu usuario y tu contraseña."_s;
    return text + u" Los usuarios y sus contraseñas se cambian en \"Configuración | Usuarios\"."_s;
}

void TFrHelpLogin::showBeside(const QRect &keepClear)
{
    m_keepClear = keepClear;
    // Showing a visible window raises no new show event, so it is hidden first to be placed again.
    if (isVisible())
        hide();
    show();
}

void TFrHelpLogin::setFacts(const Login::HelpFacts &facts)
{
    LbHelp->setText(helpText(facts));
    adjustSize();
}

void TFrHelpLogin::showEvent(QShowEvent *event)
{
    m_closingHandled = false;
    QDialog::showEvent(event);
    if (m_keepClear.isEmpty()) {
        centreOnScreen(this);
        return;
    }
    // beside the login box (on its left, where the logo is, when there is
    // room), its top with the box's: centred on a 1024 × 768 screen it
    // covered "Contraseña"
    constexpr int kGap = 20;
    // The frame is included, so the title bar does not count as free room.
    const QSize size = frameGeometry().size();
    const QRect room = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), size);
    // A box at x = 100 with a window 320 wide gives 100 - 20 - 320 = -240, off a screen that
    // starts at 0. The right side is tried next: a box ending at pixel 399 gives 399 + 1 + 20 =
    // 420. QRect::right() is the last pixel inside, hence each + 1.
    QPoint at(m_keepClear.left() - kGap - size.width(), m_keepClear.top());
    if (at.x() < room.left())
        at.setX(m_keepClear.right() + 1 + kGap);
    if (at.x() + size.width() > room.right() + 1)
        at = QPoint(m_keepClear.left(), m_keepClear.bottom() + 1 + kGap); // under it
    // The inner max keeps the upper limit from falling below the lower one when the window is
    // larger than the screen, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    move(at);
}

// Closing the window can pass through both closeEvent() and done(), and the button only through
// done(); the flag lets the first one act and showEvent() resets it.
void TFrHelpLogin::closing()
{
    if (m_closingHandled)
        return;
    m_closingHandled = true;
    if (ChkIsHided->isChecked() && onHideForever)
        onHideForever();
}

void TFrHelpLogin::closeEvent(QCloseEvent *event)
{
    closing();
    QDialog::closeEvent(event);
}

void TFrHelpLogin::done(int result)
{
    closing();
    QDialog::done(result);
}
