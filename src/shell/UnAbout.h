#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// TFrAbout: the about box, with the program's version and where to find us.
class TFrAbout final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrAbout)

public:
    explicit TFrAbout(QWidget *parent = nullptr);

    // The address opened by the picture and the address label.
    static QString webAddress();

    QLabel *ImgAbout = nullptr;
    QLabel *LbUrl = nullptr;
    QLabel *LbVersion = nullptr;
    QPushButton *BtnCloseApp = nullptr;

    void LbUrlClick();
    void BtnCloseAppClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
