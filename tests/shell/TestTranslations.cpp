// The toolkit's own buttons speak Spanish, whatever the machine's language;
// the password box shows dots for what is typed.
#include "shell/Translations.h"
#include "shell/WidgetMessages.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Installs the Spanish translation once, then checks it on real widgets: the standard buttons of a
// button box and of a message box, and the password prompt both accepted and cancelled. QtTest
// runs initTestCase first, and the other tests depend on what it installed.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installSpanish()); }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        // The ampersand marks the keyboard mnemonic and is part of what text() returns, so the
        // expected caption must carry it.
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << u"&Sí"_s;
        QTest::newRow("no") << int(QDialogButtonBox::No) << u"&No"_s;
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << u"Cancelar"_s;
        QTest::newRow("open") << int(QDialogButtonBox::Open) << u"Abrir"_s;
    }

    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QDialogButtonBox box;
        box.setStandardButtons(QDialogButtonBox::StandardButtons(button));
        QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text(), text);
    }

    void messageBoxesAskInSpanish()
    {
        QMessageBox box(QMessageBox::Warning, u"Cuenta"_s, u"¿Cancelar la cuenta?"_s,
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), u"&Sí"_s);
        QCOMPARE(QLocale().language(), QLocale::Spanish);
    }

    void passwordBoxHidesWhatIsTyped()
    {
        WidgetMessages messages(nullptr, {});
        // Starts as Normal so that a first pass in which the timer finds no dialog fails the echo
        // check.
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QStringList buttons;
        for (const bool accept : {true, false}) {
            // askPassword blocks until its dialog closes, so the answer is scheduled beforehand
            // and runs inside the dialog's own event loop.
            QTimer::singleShot(50, this, [&] {
                auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                echo = dialog->textEchoMode();
                buttons.clear();
                for (const QAbstractButton *button : dialog->findChildren<QPushButton *>())
                    buttons << button->text();
                // The text is set on the cancelled pass too, which shows that rejecting yields
                // nullopt even with something typed.
                dialog->setTextValue(u"s3creta"_s);
                accept ? dialog->accept() : dialog->reject();
            });
            const std::optional<QString> typed = messages.askPassword(u"Respaldar"_s, u"Contraseña:"_s);
            QCOMPARE(typed, accept ? std::optional<QString>(u"s3creta"_s) : std::nullopt);
            QCOMPARE(echo, QLineEdit::Password);
            // Sorted so the comparison doesn't depend on the order in which findChildren returns
            // the buttons.
            buttons.sort();
            QCOMPARE(buttons, (QStringList{u"Aceptar"_s, u"Cancelar"_s}));
        }
    }
};

QTEST_MAIN(TestTranslations)
#include "TestTranslations.moc"
