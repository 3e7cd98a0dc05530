// Typing on touch stations: the numeric pad's and the keyboard's keys, and
// the one watcher that opens them for any field of any window, and only on
// touch stations.
#include "widgets/TouchInput.h"
#include "widgets/UnKeyboard.h"
#include "widgets/UnNumpad.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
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
        QCOMPARE(keyCaptions(pad.keys()), u"7|8|9|4|5|6|1|2|3|.|0|Limpiar||Enter"_s);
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
        pad.BtnClick(pad.findChild<QToolButton *>(u"BtnBackspace"_s));
        QCOMPARE(field.text(), u"123."_s);
        pad.BtnClick(pad.findChild<QToolButton *>(u"BtnClear"_s));
        QCOMPARE(field.text(), QString());
        pad.BtnClick(pad.findChild<QToolButton *>(u"BtnBackspace"_s)); // nothing to take away
        QCOMPARE(field.text(), QString());
        QCOMPARE(edited.size(), 5);
    }

    // The pad's "Enter" is Enter in the field: the field hears it, and its
    // dialog's default button is pressed.
    void numpadEnter()
    {
        QDialog dialog;
        auto *field = new QLineEdit(&dialog);
        auto *ok = new QPushButton(u"Aceptar"_s, &dialog);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(ok);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy entered(field, &QLineEdit::returnPressed);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        TFrNumpad pad;
        pad.showFor(QRect(100, 100, 300, 200), field);
        pad.findChild<QToolButton *>(u"BtnEnter"_s)->click();
        QCOMPARE(entered.size(), 1);
        QCOMPARE(accepted.size(), 1);
    }

    // The accents mark the next vowel, in small letters or capitals; pressed
    // again, or before anything but a vowel, the mark is dropped; "@" and
    // "¿" type themselves; every key of the design is still there.
    void keyboardAccents()
    {
        TFrKeyboard keyboard;
        QLineEdit field;
        keyboard.showFor(&field, QRect(100, 100, 600, 300));
        const auto press = [&](const QString &caption) {
            QToolButton *key = keyboard.key(caption);
            QVERIFY2(key, qPrintable(caption));
            keyboard.ButtonClick(key);
        };
        for (const QString &caption : {u"´"_s, u"a"_s, u"´"_s, u"e"_s, u"´"_s, u"i"_s, u"´"_s, u"o"_s, u"´"_s, u"u"_s,
                                       u"¨"_s, u"u"_s})
            press(caption);
        QCOMPARE(field.text(), u"áéíóúü"_s);
        press(u"Mayus"_s);
        press(u"´"_s);
        QCOMPARE(keyboard.pendingAccent(), u"´"_s);
        QVERIFY(keyboard.key(u"´"_s)->isChecked());
        press(u"E"_s);
        QVERIFY(!keyboard.key(u"´"_s)->isChecked());
        press(u"´"_s);
        press(u"´"_s); // changed his mind
        press(u"A"_s);
        press(u"´"_s);
        press(u"N"_s); // no accent on a consonant
        press(u"@"_s);
        press(u"¿"_s);
        QCOMPARE(field.text(), u"áéíóúüÉAN@¿"_s);
        QVERIFY(keyboard.pendingAccent().isEmpty());
        for (const QString &caption : {u"1"_s, u"0"_s, u"Q"_s, u"P"_s, u"Ñ"_s, u","_s, u"."_s, u":"_s, u"/"_s, u"("_s,
                                       u")"_s, u" "_s, u"+"_s, u"-"_s, u"_"_s, u"Limpiar"_s, u"\""_s, u"="_s,
                                       u"BtnBackspace"_s})
            QVERIFY2(keyboard.key(caption), qPrintable(caption));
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

    // "Guardar" or "Cancelar" make the fields read only (disabling them or
    // their panel): the pad or the keyboard goes, and a key pressed after
    // types nothing into the field.
    void goneWhenTheFieldIsNoLongerTyped_data()
    {
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("how");
        QTest::newRow("keyboard, window disabled") << false << u"window"_s;
        QTest::newRow("keyboard, field disabled") << false << u"field"_s;
        QTest::newRow("keyboard, field read only") << false << u"read only"_s;
        QTest::newRow("pad, window disabled") << true << u"window"_s;
        QTest::newRow("pad, field read only") << true << u"read only"_s;
    }
    void goneWhenTheFieldIsNoLongerTyped()
    {
        QFETCH(bool, numeric);
        QFETCH(QString, how);
        Form form;
        QLineEdit *field = numeric ? form.number : form.text;
        QTest::mouseClick(field, Qt::LeftButton);
        QWidget *shown = numeric ? static_cast<QWidget *>(input().numpad()) : input().keyboard();
        QToolButton *key = numeric ? input().numpad()->findChild<QToolButton *>(u"Btn7"_s) : input().keyboard()->key(u"a"_s);
        QVERIFY(shown->isVisible());
        if (how == u"window"_s)
            form.window.setEnabled(false);
        else if (how == u"field"_s)
            field->setEnabled(false);
        else
            field->setReadOnly(true);
        QVERIFY(!shown->isVisible());
        key->click(); // a key still under the finger
        QCOMPARE(field->text(), QString());
    }

    // No room under the window: the keyboard opens over it rather than
    // covering its bottom; no room by the window's right: the pad opens by
    // its left.
    void keptOffTheirWindow()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        Form form;
        form.window.setGeometry(screen.left() + 100, screen.bottom() - 300, 400, 250);
        QTest::mouseClick(form.text, Qt::LeftButton);
        const QRect keys = input().keyboard()->frameGeometry();
        QVERIFY2(!keys.intersects(form.window.frameGeometry()), qPrintable(u"%1,%2"_s.arg(keys.y()).arg(keys.height())));
        QCOMPARE(keys.bottom(), form.window.frameGeometry().top() - 25 - 1);

        form.window.move(screen.right() - 420, screen.top() + 50);
        QTest::mouseClick(form.number, Qt::LeftButton);
        const QRect pad = input().numpad()->frameGeometry();
        QVERIFY(!pad.intersects(form.window.frameGeometry()));
        QCOMPARE(pad.right(), form.window.frameGeometry().left() - 1);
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
