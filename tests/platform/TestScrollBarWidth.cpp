/*
 * Checks that setScrollBarWidth() switches scroll bars between two widths, those already on screen
 * as well as those made later, and leaves the rest of the style alone. The tests share the one
 * application style, so its state passes from each to the next unless it is put back.
 */
#include "platform/ScrollBarWidth.h"

#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

using namespace Qt::StringLiterals;

class TestScrollBarWidth final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void widensEveryScrollBar_data();
    void widensEveryScrollBar();
    void laysOutExistingScrollArea();
    void keepsTheRestOfTheStyle();

private:
    // Read from plain Fusion before the first call of setScrollBarWidth(), so it can serve as the
    // reference later.
    int m_fusionButtonMargin = 0;
};

void TestScrollBarWidth::initTestCase()
{
    // A style the program may have chosen before the scroll bars are set.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    m_fusionButtonMargin = QApplication::style()->pixelMetric(QStyle::PM_ButtonMargin);
}

void TestScrollBarWidth::cleanup()
{
    // laysOutExistingScrollArea() expects the standard width before any call of its own, while the
    // last row ahead of it ends wide.
    setScrollBarWidth(false);
}

void TestScrollBarWidth::widensEveryScrollBar_data()
{
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<int>("width");

    // Only the last call of a row decides the width: {true, true} gives the same as {true}.
    QTest::newRow("wide") << QList<bool>{true} << wideScrollBarWidth;
    QTest::newRow("standard") << QList<bool>{false} << standardScrollBarWidth;
    QTest::newRow("wide twice") << QList<bool>{true, true} << wideScrollBarWidth;
    QTest::newRow("restored on close") << QList<bool>{true, false} << standardScrollBarWidth;
    QTest::newRow("wide again") << QList<bool>{true, false, true} << wideScrollBarWidth;
}

void TestScrollBarWidth::widensEveryScrollBar()
{
    QFETCH(QList<bool>, calls);
    QFETCH(int, width);

    // Made before the calls, to show that the change reaches existing widgets. Thickness is the
    // width of a vertical bar but the height of a horizontal one.
    const QScrollBar earlierVertical(Qt::Vertical);
    const QScrollBar earlierHorizontal(Qt::Horizontal);
    for (bool wide : calls)
        setScrollBarWidth(wide);
    const QScrollBar laterVertical(Qt::Vertical);

    QCOMPARE(earlierVertical.sizeHint().width(), width);
    QCOMPARE(earlierHorizontal.sizeHint().height(), width);
    QCOMPARE(laterVertical.sizeHint().width(), width);
}

void TestScrollBarWidth::laysOutExistingScrollArea()
{
    QScrollArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QLabel(u"Cuentas"_s);
    content->setMinimumSize(1000, 1000);
    // The area takes ownership of the label here.
    area.setWidget(content);
    area.resize(300, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(area.verticalScrollBar()->width(), standardScrollBarWidth);
    const int standardViewport = area.viewport()->width();

    setScrollBarWidth(true);
    // The new layout may arrive with a later event, hence the retry.
    QTRY_COMPARE(area.verticalScrollBar()->width(), wideScrollBarWidth);
    QCOMPARE(area.viewport()->width(), standardViewport - (wideScrollBarWidth - standardScrollBarWidth));

    setScrollBarWidth(false);
    QTRY_COMPARE(area.verticalScrollBar()->width(), standardScrollBarWidth);
    QCOMPARE(area.viewport()->width(), standardViewport);
}

void TestScrollBarWidth::keepsTheRestOfTheStyle()
{
    setScrollBarWidth(true);
    QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_ButtonMargin), m_fusionButtonMargin);
    const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    QVERIFY(proxy);
    // The proxy must still wrap the style chosen in initTestCase().
    QCOMPARE(proxy->baseStyle()->name(), u"fusion"_s);
}

QTEST_MAIN(TestScrollBarWidth)
#include "TestScrollBarWidth.moc"
