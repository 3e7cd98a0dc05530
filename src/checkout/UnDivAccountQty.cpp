/*
 * Asks how much of a row is to be moved and keeps the answer in m_qty. setItem comes before the
 * showing: it stores the limit and offers the whole quantity. BtnOkClick has Split::readQty check
 * the text against that limit, and the window is accepted only when a quantity comes back.
 */
#include "checkout/UnDivAccountQty.h"

#include "checkout/Split.h"
#include "data/Messages.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrDivAccountQty::TFrDivAccountQty(Messages &messages, QWidget *parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(u"FrDivAccountQty"_s);
    setModal(true);
    setWindowTitle(u"Cantidad a traspasar"_s);
    setFixedSize(320, 180);
    setBackground(this, Qt::white);

    PnArticle = articleBanner(this, 50);

    EdQty = new QLineEdit(this);
    TouchInput::setNumeric(EdQty);
    EdQty->setObjectName(u"EdQty"_s);
    EdQty->setAlignment(Qt::AlignCenter);
    EdQty->setFixedWidth(90);

    BtnOk = new QPushButton(u"Aceptar"_s, this);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(u"Cancelar"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    connect(EdQty, &QLineEdit::textChanged, this, &TFrDivAccountQty::EdQtyChange);
    connect(BtnOk, &QPushButton::clicked, this, &TFrDivAccountQty::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrDivAccountQty::BtnCancelClick);

    auto *fields = new QFormLayout;
    fields->setFormAlignment(Qt::AlignHCenter);
    fields->addRow(u"Cantidad"_s, EdQty);

    layOutArticleDialog(this, PnArticle, fields, BtnOk, BtnCancel);
}

void TFrDivAccountQty::setItem(const QString &article, Money available)
{
    m_available = available;
    // Clears the answer of an earlier showing, since the window is reused and may be cancelled
    // this time.
    m_qty = Money();
    PnArticle->setText(article);
    PnArticle->setToolTip(article);
    EdQty->setText(available.toPlainString());
}

void TFrDivAccountQty::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrDivAccountQty::FormShow()
{
    centreOnScreen(this);
    // textChanged does not fire when setItem puts in the text already there, so the button's state
    // is set here as well.
    EdQtyChange();
    EdQty->setFocus();
    // With the text selected, the first key typed replaces the offered quantity.
    EdQty->selectAll();
}

void TFrDivAccountQty::EdQtyChange()
{
    // Only an empty box disables the button; whether the text is a usable quantity is decided in
    // BtnOkClick.
    BtnOk->setEnabled(!EdQty->text().trimmed().isEmpty());
}

void TFrDivAccountQty::BtnOkClick()
{
    const Split::TypedQty typed = Split::readQty(EdQty->text(), m_available);
    // The window stays open with the refused text selected, and m_qty is not touched.
    if (!typed.qty) {
        m_messages.showPopup(typed.message, frameGeometry());
        EdQty->setFocus();
        EdQty->selectAll();
        return;
    }
    m_qty = *typed.qty;
    accept();
}

void TFrDivAccountQty::BtnCancelClick()
{
    reject();
}
