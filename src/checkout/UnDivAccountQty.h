#pragma once

#include "data/Money.h"

#include <QDialog>

class Messages;
class QLabel;
class QLineEdit;
class QPushButton;

// TFrDivAccountQty, "Cantidad a traspasar": how much of a row of the split
// window goes to the other side. It offers the row's whole quantity; after an
// accepted showing qty() is the quantity to move, never above what the row
// holds.
class TFrDivAccountQty final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrDivAccountQty)

public:
    explicit TFrDivAccountQty(Messages &messages, QWidget *parent = nullptr);

    // The row's article and the quantity it holds, before showing.
    void setItem(const QString &article, Money available);
    Money qty() const { return m_qty; }

    void FormShow();
    void EdQtyChange();
    void BtnOkClick();
    void BtnCancelClick();

    QLabel *PnArticle = nullptr;
    QLineEdit *EdQty = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Messages &m_messages;
    Money m_available;
    Money m_qty;
};
