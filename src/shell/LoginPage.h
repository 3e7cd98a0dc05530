#pragma once

#include "data/ConnectionSettings.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TouchInput;

// TabInput: the login page. The left half shows the business logo; the login
// box on the right holds the user and password, the database box (shown on
// demand) and the connection status.
class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    static constexpr int heightWithoutDatabase = 225;
    static constexpr int heightWithDatabase = 345;

    explicit LoginPage(QWidget *parent = nullptr);

    QLabel *ImgLogoInput = nullptr;
    QWidget *PnInput = nullptr;
    QGroupBox *GbInput = nullptr;
    QComboBox *CbUsers = nullptr;
    QLineEdit *EdPass = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnDatabaseParams = nullptr;
    QGroupBox *GbDatabase = nullptr;
    QLineEdit *EdServer = nullptr;
    QLineEdit *EdPort = nullptr;
    QLineEdit *EdPath = nullptr;
    QPushButton *BtnPath = nullptr;
    QPushButton *BtnTest = nullptr;
    QLabel *PnStatus = nullptr;
    // Under the login box: why the last connection failed (hidden otherwise).
    QLabel *LbConnectionError = nullptr;

    // The three edit boxes of the database box.
    ConnectionSettings typedSettings() const;
    void showSettings(const ConnectionSettings &settings);

    // The status line; when not connected, failure is the reason, shown
    // under the login box.
    void setConnected(bool connected, const QString &failure = {});
    void setDatabaseBoxShown(bool shown);
    void setLogo(const QPixmap &logo);
    // Where touch's pad and keyboard open for the boxes: the pad to the left
    // of the login box, the keyboard over the top of the screen, above the
    // main window.
    void anchorTouchInput(TouchInput &touch);

    void BtnDatabaseParamsClick();
    void EdPassChange();
    void TabInputResize();
    void PnInputResize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap m_logo;
};
