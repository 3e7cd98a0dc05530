#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

// TabPassword: "Mi contraseña", where users change their own password: the
// current one, the new one and its confirmation, 1 to 8 digits each.
class PasswordPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordPage)

public:
    explicit PasswordPage(QWidget *parent = nullptr);

    QGroupBox *GbChangePass = nullptr;
    QLineEdit *EdPassOld = nullptr;
    QLineEdit *EdPassNew = nullptr;
    QLineEdit *EdConfirm = nullptr;
    QPushButton *BtnOkPass = nullptr;
    QPushButton *BtnCancelPass = nullptr;

    void clearBoxes();
    void EdPassNewChange();
    void TabPasswordResize();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
