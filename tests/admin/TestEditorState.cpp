// The master-data editors' state machine: where each action leads from each
// mode, what each mode shows, and the count captions.
#include "admin/EditorState.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Mode = EditorState::Mode;

// Runs the editors' mode logic as plain values, with no window or database. The table-driven slots
// pair a _data function with a test of the same name, which Qt Test runs once per row; applying()
// instead walks one state object through a sequence. Declaring both enums as metatypes lets them
// travel as column values between addColumn and QFETCH.
Q_DECLARE_METATYPE(EditorState::Mode)
Q_DECLARE_METATYPE(EditAction)

class TestEditorState : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data()
    {
        QTest::addColumn<Mode>("from");
        QTest::addColumn<EditAction>("action");
        QTest::addColumn<Mode>("to");
        // Values are streamed in the order of the addColumn calls, and their types must match the
        // columns exactly.
        QTest::newRow("observing, add") << Mode::Observing << EditAction::Add << Mode::Adding;
        QTest::newRow("observing, modify") << Mode::Observing << EditAction::Modify << Mode::Modifying;
        QTest::newRow("observing, cancel") << Mode::Observing << EditAction::Cancel << Mode::Observing;
        QTest::newRow("observing, save: nothing to save") << Mode::Observing << EditAction::Save << Mode::Observing;
        QTest::newRow("modifying, save") << Mode::Modifying << EditAction::Save << Mode::Observing;
        QTest::newRow("modifying, cancel") << Mode::Modifying << EditAction::Cancel << Mode::Observing;
        QTest::newRow("modifying, add: stays") << Mode::Modifying << EditAction::Add << Mode::Modifying;
        QTest::newRow("modifying, modify: stays") << Mode::Modifying << EditAction::Modify << Mode::Modifying;
        QTest::newRow("adding, save") << Mode::Adding << EditAction::Save << Mode::Observing;
        QTest::newRow("adding, cancel") << Mode::Adding << EditAction::Cancel << Mode::Observing;
        QTest::newRow("adding, modify: stays") << Mode::Adding << EditAction::Modify << Mode::Adding;
    }

    void transitions()
    {
        QFETCH(Mode, from);
        QFETCH(EditAction, action);
        QFETCH(Mode, to);
        QCOMPARE(EditorState::next(from, action), to);
    }

    // Entering an edit forgets a picture changed in the last one; the state
    // says whether it edits and whether it adds.
    void applying()
    {
        EditorState state;
        QVERIFY(!state.isEditing());
        state.apply(EditAction::Add);
        QVERIFY(state.isEditing() && state.isAdding());
        state.isImageChanged = true;
        // Save has to lead back to observing here: Modify while adding stays in adding, and the
        // isAdding check below would then fail.
        state.apply(EditAction::Save);
        QVERIFY(!state.isEditing());
        state.apply(EditAction::Modify);
        QVERIFY(state.isEditing() && !state.isAdding());
        // Checked only after the next edit begins, so the flag may be cleared either on saving or
        // on entering.
        QVERIFY(!state.isImageChanged);
    }

    void looks_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("listButtons");
        QTest::addColumn<bool>("saveCancel");
        QTest::addColumn<bool>("listEnabled");
        QTest::addColumn<bool>("fieldsEnabled");
        QTest::newRow("observing") << Mode::Observing << true << false << true << false;
        QTest::newRow("modifying") << Mode::Modifying << false << true << false << true;
        QTest::newRow("adding") << Mode::Adding << false << true << false << true;
    }

    void looks()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, listButtons);
        QFETCH(bool, saveCancel);
        QFETCH(bool, listEnabled);
        QFETCH(bool, fieldsEnabled);
        // Look is filled by position with four bools, so a swapped pair still compiles. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(EditorState::look(mode), (EditorState::Look{listButtons, saveCancel, listEnabled, fieldsEnabled}));
    }

    void countCaptions_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("caption");
        // The qint64 cast is needed because a bare 0 is an int and would not match the column's
        // type.
        QTest::newRow("none") << qint64(0) << u"0 mesas"_s;
        QTest::newRow("one") << qint64(1) << u"1 mesa"_s;
        QTest::newRow("twelve") << qint64(12) << u"12 mesas"_s;
        QTest::newRow("thousands") << qint64(20000) << u"20,000 mesas"_s;
    }

    void countCaptions()
    {
        QFETCH(qint64, count);
        QFETCH(QString, caption);
        // The noun brings its own leading space and the suffix is added unless the count is 1: 1
        // gives "1 mesa", 0 gives "0 mesas".
        QCOMPARE(countCaption(count, u" mesa"_s, u"s"_s), caption);
    }
};

// No application object is created, so a test added here cannot use widgets or an event loop.
QTEST_APPLESS_MAIN(TestEditorState)
#include "TestEditorState.moc"
