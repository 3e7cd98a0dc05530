/*
 * Builds the bar from a table of sections and reports clicks as signals; it does not change pages
 * itself. A click presses its button at once through the exclusive group, so the receiver has to
 * call setCurrentPage() to put the right button down when it refuses the change.
 */
#include "shell/TopBar.h"

#include "shell/UnMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The section buttons, left to right.
struct SectionButton
{
    // Becomes the button's object name.
    const char16_t *name;
    const char16_t *caption;
    QStyle::StandardPixmap glyph;
    // Serves as the button's id in the group and as the value that pageClicked() carries.
    TFrMain::Page page;
};
const SectionButton kSectionButtons[] = {
    {u"BtnMenu", u"Cuenta y menú", QStyle::SP_FileDialogDetailedView, TFrMain::TabAccountOpen},
    {u"BtnTables", u"Mesas", QStyle::SP_DesktopIcon, TFrMain::TabTablesFisical},
    {u"BtnAccounts", u"Cuentas", QStyle::SP_FileDialogListView, TFrMain::TabAccounts},
    {u"BtnBar", u"Bar", QStyle::SP_DriveCDIcon, TFrMain::TabBar},
    {u"BtnKitchen", u"Cocina", QStyle::SP_ComputerIcon, TFrMain::TabKitchen},
    {u"BtnChangePass", u"Mi contraseña", QStyle::SP_DialogResetButton, TFrMain::TabPassword},
    {u"BtnSession", u"Cerrar sesión", QStyle::SP_DialogCloseButton, TFrMain::TabInput},
};

// A section button: 90 wide, its caption above its glyph, down while its
// section shows.
QToolButton *makeSectionButton(QWidget *parent, const SectionButton &spec)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf16(spec.name));
    button->setAccessibleName(QString::fromUtf16(spec.caption));
    button->setCheckable(true);
    button->setFixedSize(90, 54);
    auto *text = new QLabel(QString::fromUtf16(spec.caption), button);
    text->setAlignment(Qt::AlignCenter);
    QFont small = text->font();
    small.setPointSize(9);
    text->setFont(small);
    auto *icon = new QLabel(button);
    icon->setPixmap(QApplication::style()->standardIcon(spec.glyph).pixmap(24, 24));
    icon->setAlignment(Qt::AlignCenter);
    // The labels cover the button, so they let the mouse through; otherwise they would stand
    // between the click and the button.
    for (QLabel *label : {text, icon})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(text);
    layout->addWidget(icon);
    return button;
}

} // namespace

TopBar::TopBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"PnTop"_s);
    setFixedHeight(58);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    for (const SectionButton &spec : kSectionButtons) {
        QToolButton *button = makeSectionButton(this, spec);
        // With the page as id, setCurrentPage() finds the button without a second table.
        m_buttons->addButton(button, spec.page);
        layout->addWidget(button);
        // clicked comes from the user only, also on the button already down, so setCurrentPage()
        // does not cause another pageClicked().
        connect(button, &QToolButton::clicked, this, [this, page = spec.page] { emit pageClicked(page); });
    }
    ImgLogoTop = new QLabel(this);
    ImgLogoTop->setObjectName(u"ImgLogoTop"_s);
    ImgLogoTop->setAlignment(Qt::AlignCenter);
    // Lets the label shrink below its pixmap's width, so a wide logo does not force the window
    // wider.
    ImgLogoTop->setMinimumWidth(1);
    // A QLabel has no clicked signal; eventFilter() makes one from the mouse release.
    ImgLogoTop->installEventFilter(this);
    layout->addWidget(ImgLogoTop, 1);
}

// The page must be one of kSectionButtons. The exclusive group raises the button that was down.
void TopBar::setCurrentPage(int page)
{
    m_buttons->button(page)->setChecked(true);
}

bool TopBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImgLogoTop && event->type() == QEvent::MouseButtonRelease) {
        emit logoClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
