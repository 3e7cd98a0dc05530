// The toolkit's own buttons speak Spanish, whatever the machine's language.
#include "shell/Translations.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installSpanish()); }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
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
};

QTEST_MAIN(TestTranslations)
#include "TestTranslations.moc"
