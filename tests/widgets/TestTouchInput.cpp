// Typing on touch stations: the numeric pad's and the keyboard's keys, and
// the one watcher that opens them for any field of any window, and only on
// touch stations.
#include "widgets/TouchInput.h"
#include "widgets/UnKeyboard.h"
#include "widgets/UnNumpad.h"

#include <QDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A window with a text field and a numeric one.
struct Form
{
    QWidget window;
    QLineEdit *text = new QLineEdit(&window);
    QLineEdit *number = new QLineEdit(&window);
    QSpinBox *spin = new QSpinBox(&window);

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(text);
        layout->addWidget(number);
        layout->addWidget(spin);
        number->setValidator(new QIntValidator(0, 99, number));
        TouchInput::setNumeric(number);
        window.setGeometry(100, 100, 300, 250);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

QString keyCaptions(const QList<QToolButton *> &keys)
{
    QStringList captions;
    for (const QToolButton *key : keys)
        captions.append(key->text());
    return captions.join(u'|');
}

} // namespace

class TestTouchInput : public QObject
{
    Q_OBJECT

private:
    bool m_touch = true;
    std::unique_ptr<TouchInput> m_input;

    TouchInput &input()
    {
        if (!m_input)
            m_input = std::make_unique<TouchInput>([this] { return m_touch; });
        return *m_input;
    }

private slots:
    void init()
    {
        m_touch = true;
        input(); // watching before the first tap
    }
    void cleanup() { m_input.reset(); }

    // The pad's keys in their order, 80 × 50; digits and "." go at the end
    // of the text wherever the caret is, past the field's validator;
    // "Limpiar" empties it. Every key is heard as an edit.
    void numpadKeys()
    {
        TFrNumpad pad;
        QCOMPARE(pad.windowTitle(), u"Teclado Numérico"_s);
        QCOMPARE(keyCaptions(pad.keys()), u"7|8|9|4|5|6|1|2|3|.|0|Limpiar"_s);
        QCOMPARE(pad.keys().first()->size(), QSize(80, 50));
        QLineEdit field(u"12"_s);
        field.setValidator(new QIntValidator(0, 99, &field));
        field.setCursorPosition(0);
        QSignalSpy edited(&field, &QLineEdit::textEdited);
        pad.showFor(QRect(100, 100, 300, 200), &field);
        QCOMPARE(pad.pos(), QPoint(400, 130));
        for (const QString &caption : {u"3"_s, u"."_s, u"0"_s})
            pad.BtnClick(pad.findChild<QToolButton *>(caption == u"."_s ? u"BtnPoint"_s : u"Btn"_s + caption));
        QCOMPARE(field.text(), u"123.0"_s);
        QCOMPARE(field.cursorPosition(), 5);
        pad.BtnClick(pad.findChild<QToolButton *>(u"BtnClear"_s));
        QCOMPARE(field.text(), QString());
        QCOMPARE(edited.size(), 4);
    }

    // The keyboard: opens in small letters even if "Mayus" was on, "ñ"
    // following the capitals like the other letters; keys append at the
    // end; backspace on an empty field does nothing; "Limpiar" empties.
    void keyboardKeys()
    {
        TFrKeyboard keyboard;
        QCOMPARE(keyboard.windowTitle(), u"Keyboard"_s);
        QLineEdit field(u"Pe"_s);
        field.setMaxLength(32);
        field.setCursorPosition(0);
        keyboard.showFor(&field, QRect(100, 100, 600, 300));
        QVERIFY(keyboard.key(u"q"_s) && keyboard.key(u"ñ"_s) && !keyboard.key(u"Q"_s));
        QCOMPARE(keyboard.key(u"q"_s)->size(), QSize(50, 40));
        QCOMPARE(keyboard.pos(), QPoint(100 + 300 - keyboard.sizeHint().width() / 2, 425));
        keyboard.ButtonClick(keyboard.key(u"ñ"_s));
        keyboard.ButtonClick(keyboard.key(u"Mayus"_s));
        QVERIFY(keyboard.isCapitals());
        QVERIFY(keyboard.key(u"Ñ"_s) && keyboard.key(u"A"_s) && !keyboard.key(u"a"_s));
        keyboard.ButtonClick(keyboard.key(u"A"_s));
        keyboard.ButtonClick(keyboard.key(u" "_s));
        keyboard.ButtonClick(keyboard.key(u"("_s));
        keyboard.ButtonClick(keyboard.key(u"4"_s));
        keyboard.ButtonClick(keyboard.key(u"\""_s));
        QCOMPARE(field.text(), u"PeñA (4\""_s);
        QCOMPARE(field.cursorPosition(), field.text().size());
        keyboard.ButtonClick(keyboard.key(u"BtnBackspace"_s));
        QCOMPARE(field.text(), u"PeñA (4"_s);

        keyboard.hide();
        keyboard.showFor(&field, QRect(100, 100, 600, 300));
        QVERIFY(!keyboard.isCapitals());
        QVERIFY(keyboard.key(u"ñ"_s) && keyboard.key(u"a"_s));
        keyboard.ButtonClick(keyboard.key(u"Limpiar"_s));
        QCOMPARE(field.text(), QString());
        keyboard.ButtonClick(keyboard.key(u"BtnBackspace"_s));
        QCOMPARE(field.text(), QString());
    }

    // A tap on a field opens the keyboard (text) or the pad (numeric) by the
    // field's window, the other one hidden; the field keeps the focus while
    // keys are pressed; a spin box's own box opens nothing.
    void tappingFields()
    {
        Form form;
        QTest::mouseClick(form.text, Qt::LeftButton);
        TFrKeyboard *keyboard = input().keyboard();
        TFrNumpad *pad = input().numpad();
        QVERIFY(keyboard->isVisible());
        QCOMPARE(keyboard->field(), form.text);
        QCOMPARE(keyboard->anchor(), form.window.frameGeometry());
        QVERIFY(!pad->isVisible());
        QTest::mouseClick(keyboard->key(u"h"_s), Qt::LeftButton);
        QTest::mouseClick(keyboard->key(u"o"_s), Qt::LeftButton);
        QCOMPARE(form.text->text(), u"ho"_s);
        QCOMPARE(QApplication::focusWidget(), form.text);

        QTest::mouseClick(form.number, Qt::LeftButton);
        QVERIFY(!keyboard->isVisible());
        QVERIFY(pad->isVisible());
        QCOMPARE(pad->field(), form.number);
        QCOMPARE(pad->pos().x(), form.window.frameGeometry().x() + form.window.frameGeometry().width());
        QTest::mouseClick(pad->findChild<QToolButton *>(u"BtnPoint"_s), Qt::LeftButton);
        QCOMPARE(form.number->text(), u"."_s); // the validator does not filter the keys
        QCOMPARE(QApplication::focusWidget(), form.number);

        QTest::mouseClick(form.spin->findChild<QLineEdit *>(), Qt::LeftButton);
        QVERIFY(pad->isVisible()); // nothing else opened
        QVERIFY(!keyboard->isVisible());
    }

    // One tap with a finger types once.
    void fingerTapTypesOnce()
    {
        Form form;
        QTest::mouseClick(form.text, Qt::LeftButton);
        QToolButton *key = input().keyboard()->key(u"z"_s);
        static QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
        const QPoint centre = key->rect().center();
        QTest::touchEvent(key, screen).press(0, centre, key);
        QTest::touchEvent(key, screen).release(0, centre, key);
        QCOMPARE(form.text->text(), u"z"_s);
    }

    // Not a touch station: nothing opens; the setting changed takes effect at
    // the next tap.
    void onlyOnTouchStations()
    {
        m_touch = false;
        Form form;
        QTest::mouseClick(form.text, Qt::LeftButton);
        QTest::mouseClick(form.number, Qt::LeftButton);
        QVERIFY(!input().keyboard()->isVisible());
        QVERIFY(!input().numpad()->isVisible());
        m_touch = true;
        QTest::mouseClick(form.text, Qt::LeftButton);
        QVERIFY(input().keyboard()->isVisible());
    }

    // The pad or the keyboard goes when its field's page or window does; a
    // field can say where they open.
    void hiddenWithTheirField()
    {
        Form form;
        QTest::mouseClick(form.number, Qt::LeftButton);
        QVERIFY(input().numpad()->isVisible());
        form.window.hide();
        QVERIFY(!input().numpad()->isVisible());

        form.window.show();
        TouchInput::setAnchor(form.text, [] { return QRect(10, 0, 800, 40); });
        QTest::mouseClick(form.text, Qt::LeftButton);
        QCOMPARE(input().keyboard()->anchor(), QRect(10, 0, 800, 40));
        form.text->hide();
        QVERIFY(!input().keyboard()->isVisible());
    }

    // In a modal window the keys still type.
    void inAModalWindow()
    {
        QDialog dialog;
        auto *field = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(field);
        bool typed = false;
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(field, Qt::LeftButton);
            TFrKeyboard *keyboard = input().keyboard();
            QVERIFY(keyboard->isVisible());
            // through the window system, as a real tap comes, where a modal
            // window blocks the windows that are not its own
            for (const QString &caption : {u"s"_s, u"i"_s}) {
                QToolButton *key = keyboard->key(caption);
                const QPoint at = key->mapTo(keyboard, key->rect().center());
                QTest::mouseClick(keyboard->windowHandle(), Qt::LeftButton, {}, at);
            }
            typed = field->text() == u"si"_s;
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(typed);
        QVERIFY(!input().keyboard()->isVisible());
    }
};

QTEST_MAIN(TestTouchInput)
#include "TestTouchInput.moc"
