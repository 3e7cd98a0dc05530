#pragma once

#include "data/Login.h"

#include <QDialog>
#include <QRect>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

// TFrHelpLogin: the first-use help of the login page: who can log in on the
// database in use and where to change it. Shown once per run until a station
// asks not to see it again.
class TFrHelpLogin final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrHelpLogin)

public:
    explicit TFrHelpLogin(QWidget *parent = nullptr);

    // The help's text, from what is true of the database in use: the initial
    // password only while "admin" still has it.
    static QString helpText(const Login::HelpFacts &facts);
    void setFacts(const Login::HelpFacts &facts);
    // Shows it beside the rectangle (the login box, in screen pixels),
    // never over it.
    void showBeside(const QRect &keepClear);

    // Run when the window closes with "No volver a mostrar" checked.
    std::function<void()> onHideForever;

    QLabel *LbHelp = nullptr;
    QCheckBox *ChkIsHided = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void closing();
    bool m_closingHandled = false;
    QRect m_keepClear;
};
