#include "widgets/TouchInput.h"

#include "widgets/UnKeyboard.h"
#include "widgets/UnNumpad.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kNumericProperty = "touchNumeric";

QHash<const QLineEdit *, std::function<QRect()>> &anchors()
{
    static QHash<const QLineEdit *, std::function<QRect()>> registry;
    return registry;
}

// A field the user types into himself: not the box inside a spin box or a
// combo box, not read-only, not disabled.
bool isTypedField(const QLineEdit *field)
{
    if (!field || !field->isEnabled() || field->isReadOnly())
        return false;
    const QWidget *parent = field->parentWidget();
    return !qobject_cast<const QAbstractSpinBox *>(parent) && !qobject_cast<const QComboBox *>(parent);
}

} // namespace

TouchInput::TouchInput(std::function<bool()> isTouch, QObject *parent)
    : QObject(parent), m_isTouch(std::move(isTouch)), m_numpad(new TFrNumpad), m_keyboard(new TFrKeyboard)
{
    setObjectName(u"TouchInput"_s);
    qApp->installEventFilter(this);
}

TouchInput::~TouchInput()
{
    qApp->removeEventFilter(this);
    delete m_numpad;
    delete m_keyboard;
}

void TouchInput::setNumeric(QLineEdit *field)
{
    field->setProperty(kNumericProperty, true);
}

bool TouchInput::isNumeric(const QLineEdit *field)
{
    return field->property(kNumericProperty).toBool();
}

void TouchInput::setAnchor(QLineEdit *field, std::function<QRect()> anchor)
{
    anchors().insert(field, std::move(anchor));
    QObject::connect(field, &QObject::destroyed, [field] { anchors().remove(field); });
}

TFrNumpad *TouchInput::numpad()
{
    if (!m_numpad)
        m_numpad = new TFrNumpad;
    return m_numpad;
}

TFrKeyboard *TouchInput::keyboard()
{
    if (!m_keyboard)
        m_keyboard = new TFrKeyboard;
    return m_keyboard;
}

void TouchInput::hideAll()
{
    if (m_numpad)
        m_numpad->hide();
    if (m_keyboard)
        m_keyboard->hide();
    m_field = nullptr;
}

void TouchInput::open(QLineEdit *field)
{
    hideAll();
    m_field = field;
    const std::function<QRect()> anchor = anchors().value(field);
    const QRect rect = anchor ? anchor() : field->window()->frameGeometry();
    // a window of the field's window, so that a modal window does not
    // keep the keys from being pressed
    QWidget *owner = field->window();
    if (isNumeric(field)) {
        TFrNumpad *pad = numpad();
        if (pad->parentWidget() != owner)
            pad->setParent(owner, pad->windowFlags());
        pad->showFor(rect, field);
    } else {
        field->end(false);
        TFrKeyboard *keys = keyboard();
        if (keys->parentWidget() != owner)
            keys->setParent(owner, keys->windowFlags());
        keys->showFor(field, rect);
    }
}

bool TouchInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (auto *field = qobject_cast<QLineEdit *>(watched); isTypedField(field) && m_isTouch())
            open(field);
        break;
    case QEvent::Hide:
        if (m_field && watched == m_field.data())
            hideAll();
        break;
    case QEvent::EnabledChange:
    case QEvent::ReadOnlyChange:
        // "Guardar" or "Cancelar" disabled the field (or its panel): the keys
        // would go on typing what is never stored into the read-only view
        if (m_field && watched == m_field.data() && !isTypedField(m_field))
            hideAll();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
