/*
 * Builds the about box and opens the web address when the picture or the address label is clicked.
 * Both labels go through one event filter, and webAddress() gives both the text shown and the
 * address opened.
 */
#include "shell/UnAbout.h"

#include "shell/Pictures.h"
#include "widgets/WindowLook.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrAbout::TFrAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FrAbout"_s);
    setWindowTitle(u"Acerca de ésta app"_s);
    setBackground(this, Qt::white);

    ImgAbout = new QLabel(this);
    ImgAbout->setObjectName(u"ImgAbout"_s);
    ImgAbout->setPixmap(QPixmap::fromImage(Pictures::about()));
    ImgAbout->setAlignment(Qt::AlignCenter);
    ImgAbout->setCursor(Qt::PointingHandCursor);
    // QLabel reports no clicks, so the mouse release is caught in eventFilter().
    ImgAbout->installEventFilter(this);

    auto *visit = new QLabel(u"Visítanos:"_s, this);
    LbUrl = new QLabel(webAddress(), this);
    LbUrl->setObjectName(u"LbUrl"_s);
    LbUrl->setStyleSheet(u"color: blue;"_s);
    LbUrl->setCursor(Qt::PointingHandCursor);
    LbUrl->installEventFilter(this);

    // Empty here; TFrMain::initialise() writes the version into it when the main window has an
    // about box.
    LbVersion = new QLabel(this);
    LbVersion->setObjectName(u"LbVersion"_s);
    LbVersion->setAlignment(Qt::AlignCenter);

    BtnCloseApp = new QPushButton(u"Cerrar App"_s, this);
    BtnCloseApp->setObjectName(u"BtnCloseApp"_s);
    connect(BtnCloseApp, &QPushButton::clicked, this, &TFrAbout::BtnCloseAppClick);

    auto *urlRow = new QHBoxLayout;
    urlRow->addStretch();
    urlRow->addWidget(visit);
    urlRow->addWidget(LbUrl);
    urlRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ImgAbout);
    layout->addLayout(urlRow);
    layout->addWidget(LbVersion);
    layout->addWidget(BtnCloseApp, 0, Qt::AlignCenter);
}

QString TFrAbout::webAddress()
{
    return u"https://www.velarmo.com.mx"_s;
}

void TFrAbout::LbUrlClick()
{
    QDesktopServices::openUrl(QUrl(webAddress()));
}

// exit() also ends the nested event loop of a box opened with exec(), so control returns through
// it to the main loop's caller.
void TFrAbout::BtnCloseAppClick()
{
    // ends the program at once, without the main window's close steps
    QCoreApplication::exit(0);
}

bool TFrAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The release is consumed, so the label does not handle it as well.
    if ((watched == LbUrl || watched == ImgAbout) && event->type() == QEvent::MouseButtonRelease) {
        LbUrlClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done at each showing, so a box that was moved opens in the centre again.
    centreOnScreen(this);
}
