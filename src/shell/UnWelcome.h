#pragma once

#include <QDialog>

class QLabel;

// TFrWelcome: the borderless welcome splash. Only the non-white parts of its
// picture show. When shown it asks the main window to run the initialisation
// (the onShown callback); the main window closes it afterwards.
class TFrWelcome final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrWelcome)

public:
    explicit TFrWelcome(QWidget *parent = nullptr);

    QLabel *ImgWelcome = nullptr;

signals:
    void shown();

protected:
    void showEvent(QShowEvent *event) override;
};
