// Starting with the desktop session on Linux: the XDG autostart entry, where
// it goes (XDG_CONFIG_HOME, or ~/.config when unset or not absolute), what it
// holds (a desktop entry whose Exec names the executable, quoted so that any
// path comes back whole, and whose Path is the folder the program was started
// from, where its data.ini is), and removing it. HOME and XDG_CONFIG_HOME point at
// a temporary folder.
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestAutostart final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_previousHome;

    QString configHome() const { return m_home->filePath(u"config"_s); }

private slots:
    void initTestCase() { m_previousHome = qgetenv("HOME"); }
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    }
    void cleanup()
    {
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_previousHome);
        m_home.reset();
    }

    // The entry is written where the variable says, its folders made; a
    // variable unset or relative leaves the default under the home folder.
    void whereTheEntryGoes_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("variable"); // when set; empty: the temporary config folder
        QTest::addColumn<QString>("folder");      // under the temporary home
        QTest::newRow("set") << true << QByteArray() << u"config/autostart"_s;
        QTest::newRow("unset") << false << QByteArray() << u".config/autostart"_s;
        QTest::newRow("set empty") << true << QByteArray("") << u".config/autostart"_s;
        QTest::newRow("relative: not valid") << true << "config"_ba << u".config/autostart"_s;
    }
    void whereTheEntryGoes()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, variable);
        QFETCH(QString, folder);
        if (!set)
            qunsetenv("XDG_CONFIG_HOME");
        else if (!variable.isNull())
            qputenv("XDG_CONFIG_HOME", variable);
        const QString expected = m_home->filePath(folder + u"/velarmo.desktop"_s);
        QCOMPARE(Autostart::entryPath(), expected);
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(Autostart::enable(u"/usr/bin/velarmo"_s, u"/srv/caja"_s));
        QVERIFY(QFileInfo(expected).isFile());
        QVERIFY(Autostart::isEnabled());
    }

    // The whole entry for a plain path.
    void entryContents()
    {
        QVERIFY(Autostart::enable(u"/usr/bin/velarmo"_s, u"/srv/caja"_s));
        QCOMPARE(readText(Autostart::entryPath()), u"[Desktop Entry]\n"
                                                   u"Type=Application\n"
                                                   u"Name=Velarmo\n"
                                                   u"Exec=\"/usr/bin/velarmo\"\n"
                                                   u"Path=/srv/caja\n"
                                                   u"X-GNOME-Autostart-enabled=true\n"_s);
        // written again over itself: the new executable and folder
        QVERIFY(Autostart::enable(u"/opt/velarmo/bin/velarmo"_s, u"/home/caja/velarmo/"_s));
        const QString text = readText(Autostart::entryPath());
        QVERIFY(text.contains(u"\nExec=\"/opt/velarmo/bin/velarmo\"\n"_s));
        QVERIFY(text.contains(u"\nPath=/home/caja/velarmo\n"_s));
    }

    // Path is a plain string value: blanks inside as they are, a blank at
    // its end, a backslash or a line break escaped; no quotes, and a percent
    // sign is no field code there.
    void pathValue_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks and accents") << u"/home/josé/Punto de venta"_s << u"/home/josé/Punto de venta"_s;
        QTest::newRow("blank at the end") << u"/srv/caja "_s << u"/srv/caja\\s"_s;
        QTest::newRow("backslash") << u"/srv/a\\b"_s << u"/srv/a\\\\b"_s;
        QTest::newRow("line break") << u"/srv/a\nb"_s << u"/srv/a\\nb"_s;
        QTest::newRow("quote, dollar and percent") << u"/srv/\"$x\" 100%"_s << u"/srv/\"$x\" 100%"_s;
    }
    void pathValue()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QVERIFY(Autostart::enable(u"/usr/bin/velarmo"_s, folder));
        const QStringList lines = readText(Autostart::entryPath()).split(u'\n');
        QCOMPARE(lines.filter(QRegularExpression(u"^Path="_s)), QStringList{u"Path="_s + path});
    }

    // Exec holds one quoted argument: ", `, $ and \ escaped for the quotes,
    // then every backslash doubled as string values escape them, and a
    // percent sign doubled so it is no field code.
    void execQuoting_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("blanks") << u"/opt/Punto de venta/velarmo"_s << u"\"/opt/Punto de venta/velarmo\""_s;
        QTest::newRow("accents") << u"/home/josé/Área/velarmo"_s << u"\"/home/josé/Área/velarmo\""_s;
        QTest::newRow("dollar") << u"/home/a$b/velarmo"_s << u"\"/home/a\\\\$b/velarmo\""_s;
        QTest::newRow("double quote") << u"/tmp/\"x\"/velarmo"_s << u"\"/tmp/\\\\\"x\\\\\"/velarmo\""_s;
        QTest::newRow("backquote") << u"/tmp/a`b/velarmo"_s << u"\"/tmp/a\\\\`b/velarmo\""_s;
        QTest::newRow("backslash") << u"/tmp/a\\b/velarmo"_s << u"\"/tmp/a\\\\\\\\b/velarmo\""_s;
        QTest::newRow("percent") << u"/tmp/100%/velarmo"_s << u"\"/tmp/100%%/velarmo\""_s;
        QTest::newRow("single quote and semicolon") << u"/tmp/it's;here/velarmo"_s << u"\"/tmp/it's;here/velarmo\""_s;
    }
    void execQuoting()
    {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        QVERIFY(Autostart::enable(executable, u"/srv/caja"_s));
        const QStringList lines = readText(Autostart::entryPath()).split(u'\n');
        QCOMPARE(lines.filter(QRegularExpression(u"^Exec="_s)), QStringList{u"Exec="_s + exec});
    }

    // Disabling removes the entry and nothing else; with no entry it is
    // already done; an entry that cannot be removed fails, as does writing
    // where the folder cannot be made, or with no executable or a folder
    // that is not absolute.
    void disablingAndFailures()
    {
        QVERIFY(Autostart::disable());
        QVERIFY(!QFileInfo::exists(configHome()));

        QVERIFY(Autostart::enable(u"/usr/bin/velarmo"_s, u"/srv/caja"_s));
        QFile other(configHome() + u"/autostart/other.desktop"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(Autostart::disable());
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(!QFileInfo::exists(Autostart::entryPath()));
        QVERIFY(other.exists());

        QVERIFY(QDir().mkpath(Autostart::entryPath() + u"/inside"_s));
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(!Autostart::disable());
        QVERIFY(!Autostart::enable(u"/usr/bin/velarmo"_s, u"/srv/caja"_s));

        QVERIFY(!Autostart::enable(QString(), u"/srv/caja"_s));
        // a folder that is not absolute would be taken from the home folder
        QVERIFY(!Autostart::enable(u"/usr/bin/velarmo"_s, u"caja"_s));
        QVERIFY(!Autostart::enable(u"/usr/bin/velarmo"_s, QString()));
        QFile::remove(configHome() + u"/autostart/other.desktop"_s);
        QDir(configHome()).removeRecursively();
        QFile blocker(configHome());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // the config folder is a file
        blocker.close();
        QVERIFY(!Autostart::enable(u"/usr/bin/velarmo"_s, u"/srv/caja"_s));
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "TestAutostart.moc"
