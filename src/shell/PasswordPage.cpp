/*
 * Builds the page with the three password boxes and keeps its group box centred. It only checks
 * that the boxes are filled; comparing and storing the passwords is left to whoever handles
 * BtnOkPass. The group box has no layout around it, so its size is fixed once in the constructor
 * and its position is set again at each resize.
 */
#include "shell/PasswordPage.h"

#include "widgets/TouchInput.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The validator refuses anything but digits and the length stops at 8. Zero digits are accepted
// too, so a box can be emptied; EdPassNewChange is what keeps an empty one from being submitted.
// The validator belongs to the box and goes with it.
QLineEdit *digitsBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(8);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,8}"_s), box));
    return box;
}

} // namespace

PasswordPage::PasswordPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TabPassword"_s);
    GbChangePass = new QGroupBox(u"Cambiar contraseña"_s, this);
    GbChangePass->setObjectName(u"GbChangePass"_s);
    GbChangePass->setFixedWidth(380);

    EdPassOld = digitsBox(GbChangePass, u"EdPassOld"_s);
    EdPassNew = digitsBox(GbChangePass, u"EdPassNew"_s);
    EdConfirm = digitsBox(GbChangePass, u"EdConfirm"_s);
    BtnOkPass = new QPushButton(u"Aceptar"_s, GbChangePass);
    BtnOkPass->setObjectName(u"BtnOkPass"_s);
    BtnOkPass->setEnabled(false);
    BtnCancelPass = new QPushButton(u"Cancelar"_s, GbChangePass);
    BtnCancelPass->setObjectName(u"BtnCancelPass"_s);

    auto *form = new QFormLayout;
    form->addRow(u"Contraseña actual"_s, EdPassOld);
    form->addRow(u"Nueva contraseña"_s, EdPassNew);
    form->addRow(u"Confirmar contraseña"_s, EdConfirm);
    form->addRow(QString(), new QLabel(u"(1-8 números)"_s, GbChangePass));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOkPass);
    buttons->addWidget(BtnCancelPass);
    auto *layout = new QVBoxLayout(GbChangePass);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // No outer layout gives the group box a size, so it takes the height its contents need, at the
    // fixed width of 380. This has to follow the filling of its layout.
    GbChangePass->adjustSize();

    for (QLineEdit *box : {EdPassOld, EdPassNew, EdConfirm}) {
        connect(box, &QLineEdit::textChanged, this, &PasswordPage::EdPassNewChange);
        // Enter in any of the boxes presses the button, and does nothing while the button is
        // disabled.
        connect(box, &QLineEdit::returnPressed, BtnOkPass, &QPushButton::animateClick);
        // on touch stations the pad opens to the right of the box
        TouchInput::setNumeric(box);
        // Worked out when asked for, as the group box moves with the page: with its left edge at x
        // 200 on the screen, the pad opens at x 580.
        TouchInput::setAnchor(box, [this] {
            const QPoint corner = GbChangePass->mapToGlobal(QPoint(GbChangePass->width(), 0));
            return QRect(corner.x(), corner.y(), 0, 0);
        });
    }
}

void PasswordPage::clearBoxes()
{
    EdPassOld->clear();
    EdPassNew->clear();
    EdConfirm->clear();
}

void PasswordPage::EdPassNewChange()
{
    // Whether the new password and its confirmation match is not shown by the button;
    // Login::changeOwnPassword tells after the press.
    BtnOkPass->setEnabled(!EdPassOld->text().isEmpty() && !EdPassNew->text().isEmpty() && !EdConfirm->text().isEmpty());
}

void PasswordPage::TabPasswordResize()
{
    // On a page of 1000 by 600, a box of 380 by 200 goes to x 310, y 200.
    GbChangePass->move((width() - GbChangePass->width()) / 2, (height() - GbChangePass->height()) / 2);
}

void PasswordPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at each showing, so typing starts at the current password whichever box had the focus
    // before.
    EdPassOld->setFocus();
}

void PasswordPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    TabPasswordResize();
}
