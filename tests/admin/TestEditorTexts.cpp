// The texts of every editor and settings window, as the main menu opens
// them: each box that takes free text keeps its whole length of accented
// letters (two bytes each in UTF-8, what the connection speaks), and a text
// the database cannot keep (an emoji, a euro sign) is refused before the
// save, naming the box, instead of the database's error.
#include "admin/EditorDialog.h"
#include "admin/ListEditor.h"
#include "admin/MainMenu.h"
#include "admin/SettingsEditor.h"
#include "data/ChangeNotifier.h"
#include "data/Session.h"
#include "data/StorableText.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"
#include "widgets/StorableFields.h"
#include "widgets/TouchInput.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The boxes of free text the user can type in while editing: not the
// search, not a number, a password or a code (those have their own checks).
QList<QLineEdit *> freeTextBoxes(const QDialog *dialog)
{
    QList<QLineEdit *> boxes;
    for (QLineEdit *box : dialog->findChildren<QLineEdit *>()) {
        const QWidget *parent = box->parentWidget();
        if (!box->isVisibleTo(dialog) || !box->isEnabled() || box->isReadOnly() || box->validator() ||
            box->echoMode() != QLineEdit::Normal || TouchInput::isNumeric(box) || box->objectName() == u"EdSearch"_s ||
            qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
            continue;
        boxes.append(box);
    }
    return boxes;
}

// A text of accented letters, of a length.
QString accented(qsizetype length)
{
    const QString letters = u"ñáéíóúüÑÁÉÍÓÚ¿¡"_s;
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text += letters.at(i % letters.size());
    return text;
}

} // namespace

class TestEditorTexts : public QObject
{
    Q_OBJECT

private:
    std::optional<DatabaseFixture> m_database;
    QTemporaryDir m_certificates;
    RecordingPrinting m_printing{{u"Caja"_s}};
    TSession m_session;
    ChangeNotifier m_notifier;
    std::unique_ptr<QMainWindow> m_main;
    std::unique_ptr<MainMenu> m_menu;

    RecordingMessages &messages() { return m_database->messages(); }

    // The window shown, modifying its last record (the settings windows:
    // their one record); before, a look at where its boxes are.
    EditorDialog *modifying(const QString &item, QHash<QLineEdit *, QPoint> *observed = nullptr)
    {
        auto *dialog = qobject_cast<EditorDialog *>(m_menu->window(item));
        if (!dialog)
            return nullptr;
        dialog->setModal(false);
        dialog->show();
        if (auto *list = qobject_cast<ListEditor *>(dialog))
            list->SgList->setCurrentCell(list->SgList->rowCount() - 1, 0);
        QCoreApplication::processEvents();
        if (observed)
            for (QLineEdit *box : dialog->findChildren<QLineEdit *>())
                if (box->isVisible())
                    observed->insert(box, box->mapTo(dialog, QPoint(0, 0)));
        if (auto *list = qobject_cast<ListEditor *>(dialog)) {
            list->SgList->setCurrentCell(list->SgList->rowCount() - 1, 0);
            list->BtnEdit->click();
        } else if (auto *settings = qobject_cast<SettingsEditor *>(dialog)) {
            settings->BtnEdit->click();
        }
        return dialog->state().isEditing() ? dialog : nullptr;
    }
    void save(EditorDialog *dialog)
    {
        if (auto *list = qobject_cast<ListEditor *>(dialog))
            list->BtnSave->click();
        else
            qobject_cast<SettingsEditor *>(dialog)->BtnSave->click();
    }
    // What is stored shown again: the list read again, or the record.
    void readAgain(EditorDialog *dialog)
    {
        if (auto *list = qobject_cast<ListEditor *>(dialog)) {
            list->loadList();
        } else {
            auto *settings = qobject_cast<SettingsEditor *>(dialog);
            settings->BtnEdit->click();
            settings->BtnCancel->click();
        }
    }

private slots:
    void init()
    {
        m_database.emplace(TestDatabase::Kind::Demo);
        m_session = TSession();
        m_session.idUser = 1;
        m_session.isAdmin = true;
        m_session.idPc = DemoRows::addStation(m_database->db(), u"Caja"_s, u"C0DE0001"_s);
        // a phone, as the mobile side writes it
        QVERIFY(m_database->db().execSQL(u"INSERT INTO devices (mark, model, codeDevice, aliasDevice) "
                                         u"VALUES ('Motorola', 'G8', 'A1B2C3', 'Mesero 1')"_s));
        m_main = std::make_unique<QMainWindow>();
        m_menu = std::make_unique<MainMenu>(MainMenu::Context{m_database->db(), messages(), m_session, m_notifier,
                                                              &m_printing, m_certificates.path(), [] {}},
                                            m_main.get());
    }
    void cleanup()
    {
        m_menu.reset();
        m_main.reset();
        m_database.reset();
    }

    void everyWindow_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"MiUsers", "MiArticles", "MiCategories", "MiClients", "MiTables", "MiWaysPays",
                                 "MiDevices", "MiThisStation", "MiBusinessData"})
            QTest::newRow(item) << QString::fromLatin1(item);
    }

    // "Modificar" leaves every box at its height: nothing jumps under the
    // user's finger.
    void boxesStayWhereTheyAre_data() { everyWindow_data(); }
    void boxesStayWhereTheyAre()
    {
        QFETCH(QString, item);
        QHash<QLineEdit *, QPoint> observed;
        EditorDialog *dialog = modifying(item, &observed);
        QVERIFY(dialog);
        QCoreApplication::processEvents();
        QVERIFY(!observed.isEmpty());
        for (auto it = observed.cbegin(); it != observed.cend(); ++it)
            if (it.key()->isVisible() && it.key()->objectName() != u"EdSearch"_s)
                QVERIFY2(it.key()->mapTo(dialog, QPoint(0, 0)).y() == it.value().y(),
                         qPrintable(u"%1 from %2 to %3"_s.arg(it.key()->objectName())
                                        .arg(it.value().y())
                                        .arg(it.key()->mapTo(dialog, QPoint(0, 0)).y())));
    }

    // Every free-text box to its length in accented letters: saved and read
    // back whole.
    void everyBoxToItsLength_data() { everyWindow_data(); }
    void everyBoxToItsLength()
    {
        QFETCH(QString, item);
        EditorDialog *dialog = modifying(item);
        QVERIFY(dialog);
        const QList<QLineEdit *> boxes = freeTextBoxes(dialog);
        QHash<QString, QString> typed;
        for (QLineEdit *box : boxes) {
            QVERIFY2(box->maxLength() < 32767, qPrintable(box->objectName())); // limited to its column
            box->setText(accented(box->maxLength() + 5));
            typed.insert(box->objectName(), box->text());
            QCOMPARE(box->text().size(), box->maxLength());
        }
        save(dialog);
        QVERIFY2(messages().shown.isEmpty(), qPrintable(messages().shown.value(0).message));
        QVERIFY(!dialog->state().isEditing());
        readAgain(dialog);
        for (QLineEdit *box : boxes)
            QCOMPARE(box->text(), typed.value(box->objectName()));
        QVERIFY(messages().shown.isEmpty());
    }

    // An emoji (or a euro sign) in any free-text box: the save is refused
    // over the window, naming the box by its label and the characters; the
    // focus goes to it; nothing reaches the database.
    void emojiRefusedBeforeSaving_data() { everyWindow_data(); }
    void emojiRefusedBeforeSaving()
    {
        QFETCH(QString, item);
        EditorDialog *dialog = modifying(item);
        QVERIFY(dialog);
        const QList<QLineEdit *> boxes = freeTextBoxes(dialog);
        QVERIFY(!boxes.isEmpty());
        for (QLineEdit *box : boxes) {
            const QString name = StorableFields::nameOf(box);
            QVERIFY2(!name.isEmpty(), qPrintable(box->objectName()));
            const QString before = box->text();
            box->setText(u"Café ☕ €5"_s);
            save(dialog);
            QCOMPARE(messages().popups(), QStringList{StorableText::refusal(name, u"☕€"_s)});
            QVERIFY(messages().errors().isEmpty());
            QVERIFY(dialog->state().isEditing());
            QCOMPARE(dialog->focusWidget(), box);
            box->setText(before);
            messages().clear();
        }
        save(dialog);
        QVERIFY2(messages().shown.isEmpty(), qPrintable(messages().shown.value(0).message));
    }

    // What a text the database cannot keep is made of, and what a search
    // keeps of it.
    void unstorableCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unstorable");
        QTest::addColumn<QString>("kept");
        const QString spanish = u"¿Piña con ñ? ¡Sí! «Ü» 5°, ½"_s;
        QTest::newRow("Spanish") << spanish << QString() << spanish;
        QTest::newRow("a line break") << u"sin\ncebolla"_s << QString() << u"sin\ncebolla"_s;
        QTest::newRow("an emoji, twice") << u"☕ y ☕"_s << u"☕"_s << u" y "_s;
        QTest::newRow("beyond the first plane") << u"pizza 🍕"_s << u"🍕"_s << u"pizza "_s;
        QTest::newRow("euro and quotes") << u"“5 €”"_s << u"“€”"_s << u"5 "_s;
        QTest::newRow("a control character") << u"a\u0007b"_s << u"\u0007"_s << u"ab"_s;
    }
    void unstorableCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, unstorable);
        QFETCH(QString, kept);
        QCOMPARE(StorableText::unstorable(text), unstorable);
        QCOMPARE(StorableText::withoutUnstorable(text), kept);
    }
};

QTEST_MAIN(TestEditorTexts)
#include "TestEditorTexts.moc"
