// The types of service: the core against the demo database and the services
// window, whose description is typed in an input dialog asked again until it
// is usable or cancelled. Demo services, by description: A domicilio,
// Comedor, Para llevar.
#include "admin/Services.h"
#include "admin/UnServices.h"
#include "data/Database.h"
#include "data/Log.h"
#include "support/EditorFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Scripts the user's answers, clicks the window's buttons and compares what was asked or shown,
// what the services table holds and which service stays selected. The answers are queued before
// the click, because the click runs the whole dialog loop before it returns. Qt Test calls init()
// and cleanup() around each test and each data row, so the counts below can start from the demo's
// three services. cleanDescription() alone checks the core without going through the window.
class TestServices : public QObject, private EditorFixture<TFrServices>
{
    Q_OBJECT

private:
    // Reads in id order, not in the order of the window's list, so that a service just added comes
    // last and can be compared as the earlier list plus one.
    QStringList descriptions()
    {
        QStringList list;
        for (const TArrayOfVariant &row : db().queryRows(u"SELECT description FROM services ORDER BY id"_s))
            list.append(row.value(0).toString());
        return list;
    }

private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // What a typed description becomes before it is checked and stored.
    void cleanDescription_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("as typed") << u"Terraza"_s << u"Terraza"_s;
        QTest::newRow("blanks around") << u"  Terraza \t"_s << u"Terraza"_s;
        QTest::newRow("only blanks") << u"    "_s << QString();
        // The 21 characters up to the blank before "nocturno!" and then "noc" make the 24 kept;
        // the rest is dropped without a refusal.
        QTest::newRow("30 characters") << u"Servicio a domicilio nocturno!"_s << u"Servicio a domicilio noc"_s;
        // Blanks are trimmed again after the cut: the first 24 characters from "Servicio" on end
        // in the blank after "de", and that blank goes too, leaving 23.
        QTest::newRow("cut at a blank") << u"  Servicio para llevar de noche"_s << u"Servicio para llevar de"_s;
        // The trimming has to come before the cut: the first 24 characters as typed are three
        // blanks and "Servicio a domicilio ", which would lose the final "24".
        QTest::newRow("24 after trimming") << u"   Servicio a domicilio 24  "_s << u"Servicio a domicilio 24"_s;
    }
    void cleanDescription()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(Services::table().cleanDescription(typed), stored);
    }

    // Adding: the dialog asked until the description is usable; blanks are
    // asked again without a word, a taken description with the message and
    // the description proposed again; cancelling adds nothing.
    void addingLoop_data()
    {
        // typed holds the answers in order; when they run out, the next prompt counts as
        // cancelled. proposed has one entry for each prompt opened, so it is one longer than typed
        // in the rows that end in a cancel. added is empty when nothing must be stored.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("proposed");
        QTest::addColumn<QStringList>("popups");
        QTest::addColumn<QString>("added");
        QTest::newRow("at once") << QStringList{u"Terraza"_s} << QStringList{QString()} << QStringList()
                                 << u"Terraza"_s;
        QTest::newRow("30 characters") << QStringList{u"Servicio a domicilio nocturno!"_s} << QStringList{QString()}
                                       << QStringList() << u"Servicio a domicilio noc"_s;
        QTest::newRow("blanks, then a name")
            << QStringList{u"   "_s, QString(), u"Terraza"_s} << QStringList{QString(), QString(), QString()}
            << QStringList() << u"Terraza"_s;
        // The text proposed again is the cleaned one, " Comedor  " coming back as "Comedor". Only
        // a whole description counts as taken, so "Comedor VIP" passes.
        QTest::newRow("taken, then a name")
            << QStringList{u" Comedor  "_s, u"Comedor VIP"_s} << QStringList{QString(), u"Comedor"_s}
            << QStringList{u"La descripción ya existe."_s} << u"Comedor VIP"_s;
        QTest::newRow("cancelled") << QStringList() << QStringList{QString()} << QStringList() << QString();
        // The character is refused, not stripped: the popup names it and the same text is proposed
        // again for the user to correct.
        QTest::newRow("an emoji, then without it")
            << QStringList{u"Terraza ☀"_s, u"Terraza"_s} << QStringList{QString(), u"Terraza ☀"_s}
            << QStringList{u"«Descripción» tiene caracteres que no se pueden guardar: ☀. Quítalos o usa letras, "
                           u"números y signos comunes."_s}
            << u"Terraza"_s;
        QTest::newRow("taken, then cancelled")
            << QStringList{u"Para llevar"_s} << QStringList{QString(), u"Para llevar"_s}
            << QStringList{u"La descripción ya existe."_s} << QString();
    }
    void addingLoop()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, proposed);
        QFETCH(QStringList, popups);
        QFETCH(QString, added);
        const QStringList before = descriptions();
        window();
        // Selected beforehand so that the cancelled rows can check that the selection did not
        // move.
        select(u"Comedor"_s);
        messages().answerTexts(typed);
        window().BtnAdd->click();
        QCOMPARE(messages().proposedTexts, proposed);
        // Prompts and popups are recorded in one list, so only the entries of kind "text" are held
        // to the prompt's caption and label.
        for (const RecordingMessages::Shown &shown : std::as_const(messages().shown))
            if (shown.kind == u"text"_s)
                QCOMPARE(shown.caption + u'|' + shown.message, u"Agregando servicio|Descripción"_s);
        QCOMPARE(messages().popups(), popups);
        // The entries end in prompt, popup, prompt, even when the second prompt is cancelled, so
        // the popup is the last but one. It must have been shown over this window.
        if (!popups.isEmpty())
            QCOMPARE(messages().shown.at(messages().shown.size() - 2).over, window().frameGeometry());
        QCOMPARE(descriptions(), added.isEmpty() ? before : before + QStringList{added});
        QCOMPARE(selected(), added.isEmpty() ? u"Comedor"_s : added);
        QCOMPARE(window().SbList->text(), added.isEmpty() ? u"3 servicios"_s : u"4 servicios"_s);
    }

    // Modifying proposes the description; the service's own description is
    // not a duplicate; the renamed service stays selected.
    void modifying()
    {
        window();
        QCOMPARE(window().windowTitle(), u"Tipos de servicio"_s);
        QVERIFY(window().GbFields->isHidden());
        select(u"Para llevar"_s);
        // The description changes below, so the id is kept to find the same service in the
        // database afterwards.
        const qint32 id = window().records().at(window().selectedRow()).id;

        // Cleaned, this is the description the service already has, so it must be accepted without
        // a popup.
        messages().answerTexts({u" Para llevar "_s});
        window().BtnEdit->click();
        QCOMPARE(messages().shown.first().caption, u"Modificando servicio"_s);
        QCOMPARE(messages().proposedTexts.first(), u"Para llevar"_s);
        QVERIFY(messages().popups().isEmpty());
        QCOMPARE(selected(), u"Para llevar"_s);

        messages().clear();
        // Emptied as well, so that the comparison below holds only the prompts of the second edit.
        messages().proposedTexts.clear();
        messages().answerTexts({u"Comedor"_s, u"Al paso"_s});
        window().BtnEdit->click();
        QCOMPARE(messages().popups(), QStringList{u"La descripción ya existe."_s});
        QCOMPARE(messages().proposedTexts, (QStringList{u"Para llevar"_s, u"Comedor"_s}));
        QCOMPARE(db().queryValue(u"SELECT description FROM services WHERE id = :id"_s, {id}).toString(), u"Al paso"_s);
        QCOMPARE(selected(), u"Al paso"_s); // moved to the top, still selected
        // The list is sorted by description: "Para llevar" was row 2, and as "Al paso" it falls
        // between "A domicilio" and "Comedor", at row 1.
        QCOMPARE(window().selectedRow(), 1);
        QCOMPARE(descriptions().size(), 3);

        // reopened, the window shows the service saved last
        window().reject();
        window().show();
        QCOMPARE(selected(), u"Al paso"_s);
    }

    // Ids beyond one byte: modifying and deleting act on that service only.
    void largeIds()
    {
        QVERIFY(db().execSQL(u"INSERT INTO services (id, description) VALUES (300, 'Terraza')"_s));
        // 300 cut to one byte is 44 (300 - 256), so an id narrowed anywhere on the way would
        // change or delete this service instead of "Terraza".
        QVERIFY(db().execSQL(u"INSERT INTO services (id, description) VALUES (44, 'Barra')"_s));
        window();
        select(u"Terraza"_s);
        messages().answerTexts({u"Jardín"_s});
        window().BtnEdit->click();
        QCOMPARE(db().queryValue(u"SELECT description FROM services WHERE id = 300"_s).toString(), u"Jardín"_s);
        QCOMPARE(db().queryValue(u"SELECT description FROM services WHERE id = 44"_s).toString(), u"Barra"_s);
        // No new select() is needed: the renamed service is still the selected one, and the
        // deletion acts on it.
        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QVERIFY(db().queryRow(u"SELECT 1 FROM services WHERE id = 300"_s).isEmpty());
        QCOMPARE(descriptions(), (QStringList{u"Comedor"_s, u"Para llevar"_s, u"A domicilio"_s, u"Barra"_s}));
    }

    // Deleting asks first and deletes for good; the list, its caption and
    // its buttons follow, down to no service at all. Every listed service
    // is logged.
    void deletingAndCaptions()
    {
        // The spy has to exist before window() is called, because the services are logged as the
        // list is read.
        QSignalSpy logged(&log(), &Log::lineAppended);
        window();
        QCOMPARE(window().SbList->text(), u"3 servicios"_s);
        const TService first = window().records().first();
        // The list's first record by description is "A domicilio"; its id is taken from the
        // record, so the expected line does not depend on the demo's numbering.
        const QString record = u"TService: {\"id\": %1, \"description\": \"A domicilio\"}"_s.arg(first.id);
        QVERIFY(std::any_of(logged.cbegin(), logged.cend(),
                            [&](const QVariantList &line) { return line.value(0).toString() == record; }));
        select(u"Comedor"_s);
        messages().yesNoAnswers = {false};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar el servicio seleccionado?"_s);
        QCOMPARE(descriptions().size(), 3);

        const QStringList captions{u"2 servicios"_s, u"1 servicio"_s, u"0 servicios"_s};
        // Nothing is selected between the rounds: each deletion must leave a remaining service
        // selected for the next click. The captions also cover the singular, "1 servicio".
        for (const QString &caption : captions) {
            messages().yesNoAnswers = {true};
            window().BtnDel->click();
            QCOMPARE(window().SbList->text(), caption);
        }
        QVERIFY(descriptions().isEmpty());
        QCOMPARE(window().SgList->rowCount(), 0);
        // With no service left there is nothing to modify or delete, so those buttons go while
        // adding stays possible.
        QVERIFY(window().BtnEdit->isHidden());
        QVERIFY(window().BtnDel->isHidden());
        QVERIFY(!window().BtnAdd->isHidden());
        QVERIFY(messages().errors().isEmpty());
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated .moc has to be
// included after it.
QTEST_MAIN(TestServices)
#include "TestServices.moc"
