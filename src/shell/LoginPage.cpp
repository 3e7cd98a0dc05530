/*
 * Builds the login page and keeps its geometry; it neither connects nor logs in, but offers its
 * widgets for others to wire. A horizontal layout splits the page between logo and login panel,
 * while the login box and the error label are placed by hand inside the panel. That placing is
 * therefore repeated whenever the panel is resized, the database box opens or closes, or the error
 * text changes. The "Aceptar" button follows the password text by itself, but a change in the user
 * list must be followed by a call to EdPassChange.
 */
#include "shell/LoginPage.h"

#include "widgets/TouchInput.h"
#include "widgets/UnNumpad.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

LoginPage::LoginPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TabInput"_s);

    ImgLogoInput = named(new QLabel(this), u"ImgLogoInput"_s);
    ImgLogoInput->setAlignment(Qt::AlignCenter);
    // Lets the label become narrower than its pixmap, which would otherwise set its minimum width.
    ImgLogoInput->setMinimumWidth(1);
    PnInput = named(new QWidget(this), u"PnInput"_s);
    // PnInput is a plain QWidget, so its resizes are caught through eventFilter rather than an
    // override. The login box is in no layout there and would stay where it was.
    PnInput->installEventFilter(this);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(ImgLogoInput);
    page->addWidget(PnInput, 1);

    GbInput = named(new QGroupBox(u"Ingresar"_s, PnInput), u"GbInput"_s);
    GbInput->setFixedWidth(340);

    CbUsers = named(new QComboBox(GbInput), u"CbUsers"_s);
    EdPass = named(new QLineEdit(GbInput), u"EdPass"_s);
    EdPass->setEchoMode(QLineEdit::Password);
    EdPass->setMaxLength(22);
    BtnDatabaseParams = named(new QPushButton(u"..."_s, GbInput), u"BtnDatabaseParams"_s);
    BtnDatabaseParams->setFixedWidth(32);
    BtnOk = named(new QPushButton(u"Aceptar"_s, GbInput), u"BtnOk"_s);
    BtnOk->setDefault(true);
    // EdPassChange enables it once there is a user to choose and a password typed.
    BtnOk->setEnabled(false);
    BtnCancel = named(new QPushButton(u"Cerrar App"_s, GbInput), u"BtnCancel"_s);

    auto *passRow = new QHBoxLayout;
    passRow->addWidget(EdPass, 1);
    passRow->addWidget(BtnDatabaseParams);
    auto *form = new QFormLayout;
    form->addRow(u"Usuario"_s, CbUsers);
    form->addRow(u"Contraseña"_s, passRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    GbDatabase = named(new QGroupBox(u"Base de datos"_s, GbInput), u"GbDatabase"_s);
    EdServer = named(new QLineEdit(GbDatabase), u"EdServer"_s);
    EdPort = named(new QLineEdit(GbDatabase), u"EdPort"_s);
    // The pattern also accepts an empty box, so the port may be left out; the text is passed on as
    // a string, with no range check here.
    EdPort->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), EdPort));
    EdPath = named(new QLineEdit(GbDatabase), u"EdPath"_s);
    BtnPath = named(new QPushButton(u"..."_s, GbDatabase), u"BtnPath"_s);
    BtnPath->setFixedWidth(32);
    BtnTest = named(new QPushButton(u"Prueba"_s, GbDatabase), u"BtnTest"_s);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(EdPath, 1);
    pathRow->addWidget(BtnPath);
    auto *dbForm = new QFormLayout(GbDatabase);
    dbForm->addRow(u"Servidor"_s, EdServer);
    dbForm->addRow(u"Puerto"_s, EdPort);
    dbForm->addRow(u"Ruta"_s, pathRow);
    dbForm->addRow(QString(), BtnTest);

    PnStatus = named(new QLabel(GbInput), u"PnStatus"_s);
    PnStatus->setAlignment(Qt::AlignCenter);
    QFont bold = PnStatus->font();
    bold.setBold(true);
    PnStatus->setFont(bold);

    // outside the box, whose height is fixed: a long reason has room below it
    LbConnectionError = named(new QLabel(PnInput), u"LbConnectionError"_s);
    LbConnectionError->setWordWrap(true);
    LbConnectionError->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The reason is shown literally, so characters that look like markup are not interpreted.
    LbConnectionError->setTextFormat(Qt::PlainText);
    LbConnectionError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LbConnectionError->setStyleSheet(u"color: red;"_s);
    LbConnectionError->hide();

    auto *box = new QVBoxLayout(GbInput);
    box->addLayout(form);
    box->addLayout(buttons);
    box->addWidget(GbDatabase);
    box->addStretch();
    box->addWidget(PnStatus);

    // Both calls end in PnInputResize, which uses GbInput and LbConnectionError, so they must come
    // after those widgets are made.
    setConnected(false);
    setDatabaseBoxShown(false);

    connect(EdPass, &QLineEdit::textChanged, this, &LoginPage::EdPassChange);
    // animateClick does nothing on a disabled button, so Enter with an empty password or no users
    // is ignored.
    connect(EdPass, &QLineEdit::returnPressed, BtnOk, &QPushButton::animateClick);
    connect(BtnDatabaseParams, &QPushButton::clicked, this, &LoginPage::BtnDatabaseParamsClick);
}

ConnectionSettings LoginPage::typedSettings() const
{
    return {EdServer->text().trimmed(), EdPort->text().trimmed(), EdPath->text().trimmed()};
}

void LoginPage::showSettings(const ConnectionSettings &settings)
{
    EdServer->setText(settings.server);
    EdPort->setText(settings.port);
    EdPath->setText(settings.path);
}

void LoginPage::setConnected(bool connected, const QString &failure)
{
    PnStatus->setText(connected ? u"Conectado a la base de datos"_s : u"Desconectado de la base de datos"_s);
    PnStatus->setStyleSheet(connected ? u"color: green;"_s : u"color: red;"_s);
    // A reason passed along with a successful connection is dropped, and one of blanks only counts
    // as none, which hides the label.
    const QString reason = connected ? QString() : failure.trimmed();
    LbConnectionError->setText(reason);
    LbConnectionError->setVisible(!reason.isEmpty());
    // The label's height depends on its wrapped text, so it is measured again for the new reason.
    PnInputResize();
}

void LoginPage::setDatabaseBoxShown(bool shown)
{
    // The fixed height also serves as the open or closed state that BtnDatabaseParamsClick reads.
    GbInput->setFixedHeight(shown ? heightWithDatabase : heightWithoutDatabase);
    GbDatabase->setVisible(shown);
    PnInputResize();
}

void LoginPage::setLogo(const QPixmap &logo)
{
    m_logo = logo;
    TabInputResize();
}

// The anchors are functions, so the positions are worked out when asked for and follow a box or
// window that has moved. The pad's anchor keeps a reference to touch, which must outlive its use.
void LoginPage::anchorTouchInput(TouchInput &touch)
{
    for (QLineEdit *field : {EdPass, EdPort}) {
        TouchInput::setNumeric(field);
        TouchInput::setAnchor(field, [this, &touch] {
            const QPoint box = GbInput->mapToGlobal(QPoint(0, 0));
            // Only the corner matters, hence the zero size: with the box at x 730 and a pad 200
            // wide, the pad starts at 530 and ends where the box begins.
            return QRect(box.x() - touch.numpad()->sizeHint().width(), box.y(), 0, 0);
        });
    }
    for (QLineEdit *field : {EdServer, EdPath})
        TouchInput::setAnchor(field, [this] {
            // The strip runs from the top of the screen down to the window: a window at y 300 and
            // 1024 wide gives an area of 1024 by 300.
            const QRect frame = window()->frameGeometry();
            return QRect(frame.x(), 0, frame.width(), frame.y());
        });
}

void LoginPage::BtnDatabaseParamsClick()
{
    // Compares the height instead of asking whether GbDatabase is visible, which would be false
    // whenever the page itself is hidden. The two height constants must stay different for this to
    // work.
    setDatabaseBoxShown(GbInput->height() != heightWithDatabase);
}

void LoginPage::EdPassChange()
{
    // Reads the user count too, but no signal of CbUsers leads here, so code that fills or empties
    // the list has to call this itself.
    BtnOk->setEnabled(CbUsers->count() > 0 && !EdPass->text().isEmpty());
}

void LoginPage::TabInputResize()
{
    const int half = width() / 2;
    ImgLogoInput->setFixedWidth(qMax(1, half));
    // The logo grows to at most twice its own size, to stay presentable: on a page of 1000 by 700,
    // a logo of 100 by 50 is drawn at 200 by 100, not 500 by 250. Scaling starts from m_logo each
    // time, so repeated resizes do not degrade it.
    if (!m_logo.isNull() && half > 0 && height() > 0)
        ImgLogoInput->setPixmap(m_logo.scaled(QSize(half, height()).boundedTo(m_logo.size() * 2), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
    else
        ImgLogoInput->setPixmap(m_logo);
}

void LoginPage::PnInputResize()
{
    // centred horizontally; the top leaves room for the box at its full height
    GbInput->move((PnInput->width() - GbInput->width()) / 2, qMax(0, PnInput->height() / 2 - heightWithDatabase / 2));
    // In a panel of 800 by 600 the box sits at x 230, y 128 (300 - 172). The label then starts at
    // y 361 with the database box closed (128 + 225 + 8) and at 481 with it open, while the login
    // box keeps its top.
    const int width = GbInput->width();
    LbConnectionError->setGeometry(GbInput->x(), GbInput->y() + GbInput->height() + 8, width,
                                   LbConnectionError->heightForWidth(width));
}

bool LoginPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PnInput && event->type() == QEvent::Resize)
        PnInputResize();
    // The event is passed on, so PnInput still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    TabInputResize();
}
