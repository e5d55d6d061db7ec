#include "ui/PictureButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The start button's corner of the bottom strip: a background picture with
// the button on it, inside a panel.
class TestPictureButton : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_panel;
    QLabel *m_background = nullptr;
    PictureButton *m_button = nullptr;

    // Moves, presses and releases take the way of real input through the
    // window, so the button's hold on the mouse from press to release counts.
    QWindow *window() const { return m_panel->windowHandle(); }
    QPoint onButton() const { return m_button->geometry().center(); }
    QPoint onBackground() const { return QPoint(5, 5); }
    QPoint outside() const { return QPoint(m_panel->width() - 5, m_panel->height() - 5); }

private Q_SLOTS:
    void init()
    {
        m_panel = std::make_unique<QWidget>();
        m_panel->resize(300, 90);
        m_background = new QLabel(m_panel.get());
        m_background->setGeometry(0, 0, 165, 90);
        m_button = new PictureButton(
            PictureButton::MakePictures(QStringLiteral("Start"), Qt::darkGreen, QSize(133, 65)),
            m_panel.get());
        m_button->move(16, 16);
        m_button->WatchSurroundings({m_panel.get(), m_background});
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    void cleanup() { m_panel.reset(); }

    void pictures();
    void states_data();
    void states();
    void hiddenButtonKeepsItsState();
};

void TestPictureButton::pictures()
{
    QCOMPARE(m_button->size(), QSize(133, 65));
    const auto pictures =
        PictureButton::MakePictures(QStringLiteral("Stop"), Qt::darkRed, QSize(133, 65));
    QCOMPARE(pictures[0].size(), QSize(133, 65));
    // Three different pictures, drawn transparent around their face.
    QVERIFY(pictures[0].toImage() != pictures[1].toImage());
    QVERIFY(pictures[1].toImage() != pictures[2].toImage());
    QCOMPARE(pictures[0].toImage().pixelColor(0, 0).alpha(), 0);
    QCOMPARE(m_button->State(), int(PictureButton::Normal));
}

void TestPictureButton::states_data()
{
    // Steps: "over" a move over the button, "press" and "release" on it,
    // "releaseOutside" a release after moving off it, "around" a move over
    // the background, "far" a move over the panel beside it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("clicks");
    QTest::newRow("hover, move within, press, release, leave")
        << QStringList{"over", "over", "press", "release", "around"} << QList<int>{1, 1, 2, 1, 0}
        << 1;
    QTest::newRow("press without hovering first")
        << QStringList{"press", "release"} << QList<int>{2, 1} << 1;
    QTest::newRow("released outside: no click, hover until the mouse moves")
        << QStringList{"over", "press", "releaseOutside", "far"} << QList<int>{1, 2, 1, 0} << 0;
}

void TestPictureButton::states()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, states);
    QFETCH(int, clicks);
    QSignalSpy clicked(m_button, &PictureButton::clicked);
    // A move to where the cursor already is never arrives: start elsewhere.
    QTest::mouseMove(window(), QPoint(1, 1));
    QList<int> seen;
    for (const QString &step : steps) {
        if (step == QLatin1String("over")) {
            QTest::mouseMove(window(), onButton() + QPoint(int(seen.size()), 0));
        } else if (step == QLatin1String("press")) {
            QTest::mousePress(window(), Qt::LeftButton, {}, onButton());
        } else if (step == QLatin1String("release")) {
            QTest::mouseRelease(window(), Qt::LeftButton, {}, onButton());
        } else if (step == QLatin1String("releaseOutside")) {
            QTest::mouseMove(window(), outside());
            QTest::mouseRelease(window(), Qt::LeftButton, {}, outside());
        } else if (step == QLatin1String("around")) {
            QTest::mouseMove(window(), onBackground());
        } else if (step == QLatin1String("far")) {
            QTest::mouseMove(window(), outside() - QPoint(1, 1));
        }
        seen << m_button->State();
    }
    QCOMPARE(seen, states);
    QCOMPARE(clicked.size(), clicks);
}

void TestPictureButton::hiddenButtonKeepsItsState()
{
    QTest::mouseMove(window(), QPoint(1, 1));
    QTest::mouseMove(window(), onButton());
    QCOMPARE(m_button->State(), int(PictureButton::Hover));
    m_button->hide();
    QTest::mouseMove(window(), onBackground());
    QCOMPARE(m_button->State(), int(PictureButton::Hover));
    m_button->show();
    QTest::mouseMove(window(), onBackground() + QPoint(1, 0));
    QCOMPARE(m_button->State(), int(PictureButton::Normal));
}

QTEST_MAIN(TestPictureButton)
#include "test_picture_button.moc"
