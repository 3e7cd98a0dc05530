// The void reasons: the core against the demo database and the reasons'
// window, whose description is typed in an input dialog asked again, with
// what was wrong, until it is usable or cancelled. Demo reasons, by
// description: Cortesía de la casa, Demora en el servicio, El cliente cambió
// de opinión, Error al tomar la orden, Producto agotado.
#include "admin/UnVoidReasons.h"
#include "admin/VoidReasons.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "support/EditorFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestVoidReasons : public QObject, private EditorFixture<TFrVoidReasons>
{
    Q_OBJECT

private:
private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // What a typed description becomes before it is checked and stored.
    void cleanDescription_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("as typed") << u"Platillo frío"_s << u"Platillo frío"_s;
        QTest::newRow("blanks around") << u"  Platillo frío \t"_s << u"Platillo frío"_s;
        QTest::newRow("only blanks") << u"    "_s << QString();
        QTest::newRow("70 characters") << QString(u"x"_s.repeated(63) + u"yzzzzzz"_s)
                                       << QString(u"x"_s.repeated(63) + u'y');
        QTest::newRow("cut at a blank") << QString(u"x"_s.repeated(63) + u" z"_s) << u"x"_s.repeated(63);
    }
    void cleanDescription()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(VoidReasons::table().cleanDescription(typed), stored);
    }

    // Adding: the dialog asked until the description is usable; blanks and a
    // taken description each say what is wrong, the taken one proposed again;
    // cancelling adds nothing. What is added is what the waiters are offered.
    void adding_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("proposed");
        QTest::addColumn<QStringList>("popups");
        QTest::addColumn<QString>("added");
        QTest::newRow("at once") << QStringList{u" Platillo frío "_s} << QStringList{QString()} << QStringList()
                                 << u"Platillo frío"_s;
        QTest::newRow("blanks, then a reason")
            << QStringList{u"   "_s, u"Platillo frío"_s} << QStringList{QString(), QString()}
            << QStringList{u"Descripción vacía."_s} << u"Platillo frío"_s;
        QTest::newRow("taken, then a reason") << QStringList{u"Producto agotado"_s, u"Producto agotado hoy"_s}
                                              << QStringList{QString(), u"Producto agotado"_s}
                                              << QStringList{u"El motivo ya existe."_s} << u"Producto agotado hoy"_s;
        QTest::newRow("cancelled") << QStringList() << QStringList{QString()} << QStringList() << QString();
        QTest::newRow("taken, then cancelled")
            << QStringList{u"Cortesía de la casa"_s} << QStringList{QString(), u"Cortesía de la casa"_s}
            << QStringList{u"El motivo ya existe."_s} << QString();
    }
    void adding()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, proposed);
        QFETCH(QStringList, popups);
        QFETCH(QString, added);
        const QStringList before = Audit::reasons(db());
        QCOMPARE(before.size(), 5);
        window();
        QCOMPARE(window().SbList->text(), u"5 motivos"_s);
        messages().answerTexts(typed);
        window().BtnAdd->click();
        QCOMPARE(messages().proposedTexts, proposed);
        for (const RecordingMessages::Shown &shown : std::as_const(messages().shown))
            if (shown.kind == u"text"_s)
                QCOMPARE(shown.caption + u'|' + shown.message, u"Agregando motivo|Descripción"_s);
        QCOMPARE(messages().popups(), popups);
        QStringList after = before;
        if (!added.isEmpty()) {
            after.append(added);
            after.sort();
            QCOMPARE(selected(), added);
        }
        QCOMPARE(Audit::reasons(db()), after);
        QCOMPARE(window().SbList->text(), added.isEmpty() ? u"5 motivos"_s : u"6 motivos"_s);
    }

    // Modifying proposes the description; the reason's own description is
    // not a duplicate, another's is, and so is nothing.
    void modifying()
    {
        window();
        QCOMPARE(window().windowTitle(), u"Motivos"_s);
        QVERIFY(window().GbFields->isHidden());
        select(u"Demora en el servicio"_s);
        const qint32 id = window().records().at(window().selectedRow()).id;

        messages().answerTexts({u" Demora en el servicio "_s});
        window().BtnEdit->click();
        QCOMPARE(messages().shown.first().caption, u"Modificando motivo"_s);
        QCOMPARE(messages().proposedTexts, QStringList{u"Demora en el servicio"_s});
        QVERIFY(messages().popups().isEmpty());

        messages().clear();
        messages().proposedTexts.clear();
        messages().answerTexts({u"Producto agotado"_s, QString(), u"Tardó la cocina"_s});
        window().BtnEdit->click();
        QCOMPARE(messages().popups(), (QStringList{u"El motivo ya existe."_s, u"Descripción vacía."_s}));
        QCOMPARE(messages().proposedTexts, (QStringList{u"Demora en el servicio"_s, u"Producto agotado"_s, QString()}));
        QCOMPARE(db().queryValue(u"SELECT description FROM void_reasons WHERE id = :id"_s, {id}).toString(),
                 u"Tardó la cocina"_s);
        QCOMPARE(selected(), u"Tardó la cocina"_s); // moved to the end, still selected
        QCOMPARE(window().selectedRow(), 4);
        QVERIFY(messages().errors().isEmpty());
    }

    // Deleting asks first and deletes for good, down to no reason at all; a
    // reason the audit trail copied stays there as it was.
    void deleting()
    {
        db().execSQL(u"INSERT INTO audit_trail (kind, id_user, id_account, reason) "
                     u"VALUES (4, 2, 1, 'Producto agotado')"_s);
        window();
        select(u"Producto agotado"_s);
        messages().yesNoAnswers = {false};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar el motivo seleccionado?"_s);
        QCOMPARE(Audit::reasons(db()).size(), 5);
        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QVERIFY(!Audit::reasons(db()).contains(u"Producto agotado"_s));
        QCOMPARE(window().SbList->text(), u"4 motivos"_s);
        QCOMPARE(db().queryValue(u"SELECT reason FROM audit_trail"_s).toString(), u"Producto agotado"_s);

        for (const QString &caption : {u"3 motivos"_s, u"2 motivos"_s, u"1 motivo"_s, u"0 motivos"_s}) {
            messages().yesNoAnswers = {true};
            window().BtnDel->click();
            QCOMPARE(window().SbList->text(), caption);
        }
        QVERIFY(Audit::reasons(db()).isEmpty());
        QVERIFY(window().BtnEdit->isHidden());
        QVERIFY(window().BtnDel->isHidden());
        QVERIFY(!window().BtnAdd->isHidden());
        QVERIFY(messages().errors().isEmpty());
    }
};

QTEST_MAIN(TestVoidReasons)
#include "TestVoidReasons.moc"
