// The settings variant of the editor pattern, on a small settings window of
// the test's own over the business name: the states, a refused save, a save
// that keeps what was written, a cancel that reads the record again, and
// closing while modifying.
#include "admin/SettingsEditor.h"
#include "data/Database.h"
#include "support/DatabaseFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Supplies the four overrides the base class calls, so that one text field is enough to walk the
// whole cycle of observing, modifying, saving and cancelling. load() fills the field from the
// database, validate() decides whether a save may go on, and store() writes it. The test then
// clicks the base's buttons and checks the caption, the field and the stored name after each step.
// Its steps share one window and one database, so each starts from the state the previous one
// left.
class BusinessNameWindow final : public SettingsEditor
{
public:
    BusinessNameWindow(Database &db, Messages &messages) : SettingsEditor(db, messages, nullptr)
    {
        // Parented to the panel, which owns it. Nothing here enables or disables the field, so the
        // changes the test sees come from the base class.
        EdName = new QLineEdit(fieldsPanel());
        auto *layout = new QVBoxLayout(fieldsPanel());
        layout->addWidget(EdName);
    }

    QLineEdit *EdName = nullptr;

protected:
    void load() override { EdName->setText(db().queryValue(u"SELECT FIRST 1 businessName FROM config"_s).toString()); }
    std::optional<Refusal> validate() override
    {
        // Blanks alone count as empty. The trimming serves only this check; store() writes the
        // text as typed.
        if (EdName->text().trimmed().isEmpty())
            return Refusal{u"Nombre vacío."_s, EdName};
        return std::nullopt;
    }
    bool store() override { return db().execSQL(u"UPDATE config SET businessName = :n"_s, {EdName->text()}); }
    QWidget *firstField() const override { return EdName; }
};

} // namespace

class TestSettingsEditor : public QObject
{
    Q_OBJECT

private slots:
    void statesChecksAndClosing()
    {
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        db.execSQL(u"UPDATE config SET businessName = 'La Fonda'"_s);
        // Declared after the fixture, so it is destroyed before the database and messages it uses.
        BusinessNameWindow window(db, fixture.messages());
        window.show();
        QCOMPARE(window.SbConfig->text(), u"Observando configuración."_s);
        QCOMPARE(window.EdName->text(), u"La Fonda"_s);
        QVERIFY(!window.BtnEdit->isHidden() && window.BtnSave->isHidden() && window.BtnCancel->isHidden());
        QVERIFY(!window.EdName->isEnabled());

        window.BtnEdit->click();
        QCOMPARE(window.SbConfig->text(), u"Modificando configuración."_s);
        QVERIFY(window.BtnEdit->isHidden() && !window.BtnSave->isHidden() && !window.BtnCancel->isHidden());
        QVERIFY(window.EdName->isEnabled());

        window.EdName->setText(u"  "_s);
        window.BtnSave->click();
        QCOMPARE(fixture.messages().popups(), QStringList{u"Nombre vacío."_s});
        QVERIFY(window.state().isEditing());

        window.EdName->setText(u"La Fonda de Doña Lupe"_s);
        window.BtnSave->click();
        QVERIFY(!window.state().isEditing());
        QCOMPARE(window.EdName->text(), u"La Fonda de Doña Lupe"_s);
        QCOMPARE(db.queryValue(u"SELECT FIRST 1 businessName FROM config"_s).toString(), u"La Fonda de Doña Lupe"_s);

        window.BtnEdit->click();
        // Never saved, so the cancel must bring back the name stored in the step before.
        window.EdName->setText(u"Otra"_s);
        window.BtnCancel->click();
        QCOMPARE(window.EdName->text(), u"La Fonda de Doña Lupe"_s);

        window.BtnEdit->click();
        // One answer for each reject(): the first keeps the window open and modifying, the second
        // lets it close.
        fixture.messages().yesNoAnswers = {false, true};
        window.reject();
        QVERIFY(window.isVisible() && window.state().isEditing());
        window.reject();
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestSettingsEditor)
#include "TestSettingsEditor.moc"
