/*
 * Shows a picture as a frameless modal splash, its white made transparent and the window fixed to
 * the picture's size. Each show event centres it and then emits shown(), so listeners run with the
 * splash already in place.
 */
#include "shell/UnWelcome.h"

#include "shell/Pictures.h"
#include "widgets/WindowLook.h"

#include <QLabel>
#include <QVBoxLayout>

TFrWelcome::TFrWelcome(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("FrWelcome"));
    // Without this the picture's transparent parts would show the window's background.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    const QPixmap picture = QPixmap::fromImage(Pictures::whiteToTransparent(Pictures::welcome()));
    ImgWelcome = new QLabel(this);
    ImgWelcome->setObjectName(QStringLiteral("ImgWelcome"));
    ImgWelcome->setPixmap(picture);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImgWelcome);
    setFixedSize(picture.size());
}

void TFrWelcome::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    emit shown();
}
