/*
 * Checks BalloonTip: where ShowBalloonTip places a tip against the given point inside the screen's
 * available area, that the next mouse press or its own timer removes it, and that showing a second
 * tip replaces the first. Each test runs against a freshly shown line edit, and cleanup requires
 * that no tip is still current once that window is deleted.
 */
#include "ui/BalloonTip.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QtTest>

// The tip's place on the screen and how it goes away.
class TestBalloonTip : public QObject
{
    Q_OBJECT

private:
    QWidget *m_window = nullptr;

private Q_SLOTS:
    void init();
    void cleanup();

    void placedAtThePointer_data();
    void placedAtThePointer();
    void nextPressTakesItAway();
    void goesAwayByItself();
    void oneAtATime();
};

void TestBalloonTip::init()
{
    m_window = new QLineEdit;
    m_window->resize(200, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestBalloonTip::cleanup()
{
    delete m_window;
    // Deleting the window must leave no current tip behind.
    QVERIFY(!BalloonTip::Current());
}

void TestBalloonTip::placedAtThePointer_data()
{
    QTest::addColumn<QPoint>("fromCorner"); // from the screen's top left or bottom right
    QTest::addColumn<bool>("nearBottomRight");

    QTest::newRow("top left") << QPoint(30, 30) << false;
    QTest::newRow("at the very edge") << QPoint(0, 0) << false;
    // Five pixels in from the bottom right corner, where the balloon has to be placed above or
    // left of the point to stay on the screen.
    QTest::newRow("bottom right") << QPoint(-5, -5) << true;
}

void TestBalloonTip::placedAtThePointer()
{
    QFETCH(QPoint, fromCorner);
    QFETCH(bool, nearBottomRight);
    const QRect area = m_window->screen()->availableGeometry();
    const QPoint at = (nearBottomRight ? area.bottomRight() : area.topLeft()) + fromCorner;

    BalloonTip *tip = BalloonTip::ShowBalloonTip(
        m_window, BalloonTip::InfoIcon, QStringLiteral("Tip:"), QStringLiteral("Text"), at);
    QCOMPARE(BalloonTip::Current(), tip);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->Title(), QStringLiteral("Tip:"));
    QCOMPARE(tip->Text(), QStringLiteral("Text"));
    QCOMPARE(tip->parentWidget(), m_window->window());
    // Its point touches the pointer, and the whole balloon is on the screen.
    const QRect placed = tip->geometry();
    // The balloon's edge lies within one pixel of the point.
    QVERIFY2(placed.adjusted(-1, -1, 1, 1).contains(at), "the point is away from the pointer");
    // The point lies on the balloon's top or bottom edge, so the balloon may sit below or above
    // it.
    QVERIFY(placed.top() == at.y() || placed.bottom() == at.y());
    QVERIFY(area.contains(placed));
    tip->close();
}

void TestBalloonTip::nextPressTakesItAway()
{
    QPointer<BalloonTip> tip =
        BalloonTip::ShowBalloonTip(m_window, BalloonTip::InfoIcon, QStringLiteral("Tip:"),
                                   QStringLiteral("Text"), m_window->mapToGlobal(QPoint(5, 5)));
    // A key press leaves the tip; only the mouse press removes it.
    QTest::keyClick(m_window, Qt::Key_A);
    QVERIFY(BalloonTip::Current());
    QTest::mouseClick(m_window, Qt::LeftButton);
    QVERIFY(!BalloonTip::Current());
    // QPointer becomes null once the tip is deleted; QTRY waits in case the deletion is deferred.
    QTRY_VERIFY(!tip);
}

void TestBalloonTip::goesAwayByItself()
{
    BalloonTip::ShowBalloonTip(m_window, BalloonTip::NoIcon, QStringLiteral("Tip:"),
                               QStringLiteral("Text"), m_window->mapToGlobal(QPoint(5, 5)), 50);
    QVERIFY(BalloonTip::Current());
    QTRY_VERIFY(!BalloonTip::Current());
}

void TestBalloonTip::oneAtATime()
{
    const QPoint at = m_window->mapToGlobal(QPoint(5, 5));
    QPointer<BalloonTip> first = BalloonTip::ShowBalloonTip(
        m_window, BalloonTip::InfoIcon, QStringLiteral("One"), QStringLiteral("Text"), at);
    BalloonTip *second = BalloonTip::ShowBalloonTip(
        m_window, BalloonTip::WarningIcon, QStringLiteral("Two"), QStringLiteral("Text"), at);
    QCOMPARE(BalloonTip::Current(), second);
    // The first tip is either deleted or hidden, so only one shows.
    QVERIFY(!first || !first->isVisible());
    second->close();
}

QTEST_MAIN(TestBalloonTip)
#include "test_balloon_tip.moc"
