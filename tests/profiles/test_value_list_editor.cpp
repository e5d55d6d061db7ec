/*
 * Exercises ValueListEditor, a grid of keys and their values, through its public calls and through
 * keys and mouse clicks sent to a shown window. Before each test, init builds a new window holding
 * the editor and a line edit. The editor has three rows: one that takes typing, one fixed, and one
 * chosen from a list. The line edit gives the focus somewhere else to go. cleanup deletes the
 * window and the widgets parented to it. The tests cover lookup by key, change and validation
 * signals, in-place editors, the drawing hook, and dragging the boundary of the key column.
 */
#include "profiles/widgets/ValueListEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace {

using Prop = ValueListEditor::ItemProp;
using Style = ValueListEditor::EditStyle;

// The three kinds of row a profile gives: typed, fixed, chosen from a list.
Prop freeRow()
{
    // An empty brace list leaves every member at its default; the typing test shows such a row
    // takes typed text.
    return {};
}

Prop fixedRow()
{
    // Read-only with the plain style: typing test shows its value stays "On" whatever is typed.
    return {true, Style::Plain, {}};
}

Prop pickRow()
{
    // Read-only, yet a combo box offers these choices in this order, so one Down key from "No"
    // gives "Yes".
    return {true, Style::PickList, {QStringLiteral("No"), QStringLiteral("Yes")}};
}

} // namespace

// Every test slot runs between init and cleanup, so each starts from the same three rows with the
// editor focused.
class TestValueListEditor : public QObject
{
    Q_OBJECT

private:
    QWidget *m_window = nullptr;
    ValueListEditor *m_editor = nullptr;
    // A second focus target in the same window, clicked to take the focus out of the editor.
    QLineEdit *m_elsewhere = nullptr;

    // The cell's centre in viewport coordinates, since visualRect gives them there; mouse events
    // sent to the viewport at this point land in that cell.
    QPoint cellCenter(int row, int column) const
    {
        return m_editor->visualRect(m_editor->model()->index(row, column)).center();
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void rowsByKey();
    void emptyEditorShowsOneEmptyRow();
    void changeNotification();
    void typing_data();
    void typing();
    void readOnlyPickRowTakesAChoice();
    void validateWhenLeavingAChangedValue_data();
    void validateWhenLeavingAChangedValue();
    void destroyedWithAChangedValueSignalsNothing();
    void keyColumnIsNeverCurrent();
    void drawHookChoosesColours();
    void keyColumnSizedByItsBoundary();
};

void TestValueListEditor::init()
{
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_editor = new ValueListEditor;
    // With the key column 95 pixels wide, the boundary between the columns sits near x 95 of the
    // viewport, where keyColumnSizedByItsBoundary hovers and presses at 96.
    m_editor->setColumnWidth(0, 95);
    m_elsewhere = new QLineEdit;
    layout->addWidget(m_editor);
    layout->addWidget(m_elsewhere);
    m_editor->appendRow(QStringLiteral("Bit Rate"), QStringLiteral("800k"));
    m_editor->appendRow(QStringLiteral("Bit Exact"), QStringLiteral("On"));
    m_editor->appendRow(QStringLiteral("Disable Audio"), QStringLiteral("No"));
    // Props are given by row index, so the rows are appended first.
    m_editor->setItemProp(0, freeRow());
    m_editor->setItemProp(1, fixedRow());
    m_editor->setItemProp(2, pickRow());
    m_window->resize(300, 200);
    m_window->show();
    // Cursor shapes, grabbed pixels and clicks at cell positions need the window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Key clicks sent to the editor need it to hold the focus.
    m_editor->setFocus();
}

void TestValueListEditor::cleanup()
{
    delete m_window;
}

void TestValueListEditor::rowsByKey()
{
    QCOMPARE(m_editor->count(), 3);
    // Keys match whole and without regard to case: "bit exact" finds row 1, while "Bit", only the
    // start of two keys, finds nothing.
    QCOMPARE(m_editor->findRow(QStringLiteral("bit exact")), 1);
    QCOMPARE(m_editor->findRow(QStringLiteral("Bit")), -1);
    QCOMPARE(m_editor->valueOf(QStringLiteral("DISABLE AUDIO")), QStringLiteral("No"));
    // An unknown key gives a null text rather than failing.
    QCOMPARE(m_editor->valueOf(QStringLiteral("none")), QString());

    m_editor->setValueOf(QStringLiteral("bit rate"), QStringLiteral("1200k"));
    QCOMPARE(m_editor->value(0), QStringLiteral("1200k"));
    QCOMPARE(m_editor->key(0), QStringLiteral("Bit Rate"));
    // An unknown key is appended as a new row, and that row is not read-only.
    m_editor->setValueOf(QStringLiteral("Deinterlace"), QStringLiteral("Yes"));
    QCOMPARE(m_editor->count(), 4);
    QCOMPARE(m_editor->key(3), QStringLiteral("Deinterlace"));
    QCOMPARE(m_editor->itemProp(3).readOnly, false);

    // Later rows move up with their props: the pick-list prop of row 2 is now at row 1.
    m_editor->deleteRow(1);
    QCOMPARE(m_editor->key(1), QStringLiteral("Disable Audio"));
    QCOMPARE(m_editor->itemProp(1).editStyle, Style::PickList);
    QCOMPARE(m_editor->rowCount(), 3);
}

void TestValueListEditor::emptyEditorShowsOneEmptyRow()
{
    m_editor->clearRows();
    QCOMPARE(m_editor->count(), 0);
    // With no rows the grid still shows one empty row, so rowCount is 1 while count is 0.
    QCOMPARE(m_editor->rowCount(), 1);
    QCOMPARE(m_editor->findRow(QString()), -1);
    m_editor->setCurrentCell(0, 1);
    // Typing into that empty row neither adds a row nor makes its value cell editable.
    QTest::keyClicks(m_editor, QStringLiteral("x"));
    QCOMPARE(m_editor->count(), 0);
    QVERIFY(!(m_editor->item(0, 1)->flags() & Qt::ItemIsEditable));

    // appendRow returns the new row's index; the first append fills the empty row instead of
    // adding a second one.
    QCOMPARE(m_editor->appendRow(QStringLiteral("A"), QStringLiteral("1")), 0);
    QCOMPARE(m_editor->rowCount(), 1);
    QCOMPARE(m_editor->value(0), QStringLiteral("1"));
}

void TestValueListEditor::changeNotification()
{
    QSignalSpy changes(m_editor, &ValueListEditor::stringsChange);
    m_editor->setValue(0, QStringLiteral("900k"));
    QCOMPARE(changes.count(), 1);
    // Setting the same text again sends nothing.
    m_editor->setValue(0, QStringLiteral("900k"));
    QCOMPARE(changes.count(), 1);
    m_editor->appendRow(QStringLiteral("Deinterlace"), QString());
    QCOMPARE(changes.count(), 2);
    // Changing a row's prop is not a change of the strings.
    m_editor->setItemProp(3, fixedRow());
    QCOMPARE(changes.count(), 2);
    // Four rows exist now, so the count rises from 2 to 6.
    m_editor->clearRows();
    QCOMPARE(changes.count(), 6); // one per row removed
}

void TestValueListEditor::typing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");
    // The free row receives "6" and then "4k", giving "64k"; the read-only rows keep what they
    // had.
    QTest::newRow("free row takes typing") << 0 << QStringLiteral("64k");
    QTest::newRow("fixed row does not") << 1 << QStringLiteral("On");
    QTest::newRow("pick row does not") << 2 << QStringLiteral("No");
}

void TestValueListEditor::typing()
{
    QFETCH(int, row);
    QFETCH(QString, after);
    m_editor->setCurrentCell(row, 1);
    // The first key starts editing; the in-place editor takes the rest.
    QTest::keyClicks(m_editor, QStringLiteral("6"));
    // When no line edit opened, as on the read-only rows, only the first key was sent and it
    // changed nothing.
    if (auto *edit = m_editor->findChild<QLineEdit *>()) {
        QTest::keyClicks(edit, QStringLiteral("4k"));
        QTest::keyClick(edit, Qt::Key_Return); // commits once events are handled
    }
    // Waits, since Return commits only once the event loop has run.
    QTRY_COMPARE(m_editor->value(row), after);
}

void TestValueListEditor::readOnlyPickRowTakesAChoice()
{
    QSignalSpy changes(m_editor, &ValueListEditor::stringsChange);
    m_editor->setCurrentCell(2, 1);
    // F2 opens a combo box even though the row is read-only.
    QTest::keyClick(m_editor, Qt::Key_F2);
    auto *combo = m_editor->findChild<QComboBox *>();
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("No"));
    QTRY_VERIFY(combo->view()->isVisible()); // the list opens by itself
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    // The choice is stored at once when taken, with exactly one change signal.
    QCOMPARE(m_editor->value(2), QStringLiteral("Yes"));
    QCOMPARE(changes.count(), 1);
    // The combo box goes away later, so its absence is waited for.
    QTRY_VERIFY(!m_editor->findChild<QComboBox *>());
}

void TestValueListEditor::validateWhenLeavingAChangedValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("toOtherWidget");
    QTest::addColumn<int>("validations");
    QTest::newRow("changed, moved to another row") << QStringLiteral("64k") << false << 1;
    QTest::newRow("changed, focus left the editor") << QStringLiteral("64k") << true << 1;
    // Typing "800k" over "800k" leaves the value as it was, so leaving the cell validates nothing
    // either way.
    QTest::newRow("same text, moved") << QStringLiteral("800k") << false << 0;
    QTest::newRow("same text, focus left") << QStringLiteral("800k") << true << 0;
}

void TestValueListEditor::validateWhenLeavingAChangedValue()
{
    QFETCH(QString, typed);
    QFETCH(bool, toOtherWidget);
    QFETCH(int, validations);
    QSignalSpy validate(m_editor, &ValueListEditor::validate);
    m_editor->setCurrentCell(0, 1);
    QTest::keyClick(m_editor, Qt::Key_F2);
    auto *edit = m_editor->findChild<QLineEdit *>();
    QVERIFY(edit);
    // Selecting everything first makes the typed text replace the old value instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(validate.count(), 0); // still in the cell
    // Clicking the line edit takes the focus out of the editor; clicking row 1's value moves
    // within it.
    if (toOtherWidget)
        QTest::mouseClick(m_elsewhere, Qt::LeftButton);
    else
        QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    QCOMPARE(validate.count(), validations);
    QCOMPARE(m_editor->value(0), typed);
    if (validations) {
        // The arguments are the row, its key and the new value.
        QCOMPARE(validate[0][0].toInt(), 0);
        QCOMPARE(validate[0][1].toString(), QStringLiteral("Bit Rate"));
        QCOMPARE(validate[0][2].toString(), typed);
    }
    // Once validated, leaving again reports nothing; nor does a value set by
    // the program.
    m_editor->setFocus();
    m_editor->setValue(0, QStringLiteral("1k"));
    QTest::mouseClick(m_elsewhere, Qt::LeftButton);
    QCOMPARE(validate.count(), validations);
}

void TestValueListEditor::destroyedWithAChangedValueSignalsNothing()
{
    // The focus leaves the editor only while its base class is being torn
    // down: what listens may be going with it, and the editor is no editor by
    // then, so a value still waiting for validation is dropped.
    QSignalSpy validate(m_editor, &ValueListEditor::validate);
    m_editor->setCurrentCell(0, 1);
    QTest::keyClick(m_editor, Qt::Key_F2);
    auto *edit = m_editor->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("64k"));
    // Return commits the value, but the current cell stays in row 0, so its validation is still
    // waiting.
    QTest::keyClick(edit, Qt::Key_Return);
    // The focus returns to the editor only after the line edit has closed.
    QTRY_VERIFY(m_editor->hasFocus());
    QCOMPARE(m_editor->value(0), QStringLiteral("64k"));
    QCOMPARE(validate.count(), 0); // still in the row
    delete m_editor;
    // Cleared because the editor is gone; cleanup deletes only the window.
    m_editor = nullptr;
    QCOMPARE(validate.count(), 0);
}

void TestValueListEditor::keyColumnIsNeverCurrent()
{
    // A click on row 2's key makes row 2 current, with the value column as the current cell.
    QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, cellCenter(2, 0));
    QCOMPARE(m_editor->currentRow(), 2);
    QCOMPARE(m_editor->currentColumn(), 1);
    QVERIFY(m_editor->hasInputFocus());
    QTest::mouseClick(m_elsewhere, Qt::LeftButton);
    QVERIFY(!m_editor->hasInputFocus());
}

void TestValueListEditor::drawHookChoosesColours()
{
    QList<QPair<int, int>> drawn;
    // The handler gets each cell by reference; colours set before drawDefault are the ones the
    // default painting uses.
    m_editor->setDrawCellHandler([&drawn](ValueListEditor::Cell &cell) {
        drawn.append({cell.row, cell.column});
        if (cell.row == 1 && cell.column == 1) {
            cell.brushColor = QColor(255, 0, 0);
            cell.textColor = QColor(192, 192, 192);
        }
        cell.drawDefault();
    });
    // Grabbing repaints the viewport, which calls the handler for both columns of all three rows.
    const QImage image = m_editor->viewport()->grab().toImage();
    for (int row = 0; row < 3; ++row) {
        QVERIFY(drawn.contains({row, 0}));
        QVERIFY(drawn.contains({row, 1}));
    }
    const QRect fixedValue = m_editor->visualRect(m_editor->model()->index(1, 1));
    // Samples three pixels in from the right edge on the middle line: row 1's value is filled red,
    // and row 0's is not.
    QCOMPARE(image.pixelColor(fixedValue.right() - 3, fixedValue.center().y()), QColor(255, 0, 0));
    const QRect other = m_editor->visualRect(m_editor->model()->index(0, 1));
    QVERIFY(image.pixelColor(other.right() - 3, other.center().y()) != QColor(255, 0, 0));
}

void TestValueListEditor::keyColumnSizedByItsBoundary()
{
    QWidget *grid = m_editor->viewport();
    // A key the column cuts shows whole as its tip; one that fits has none.
    const QString longKey = QStringLiteral("A key far too long for its column");
    m_editor->appendRow(longKey, QString());
    // Sends a tooltip help event to the centre of the key cell and reads the text the tooltip then
    // shows.
    const auto tipOver = [this, grid](int row) {
        const QPoint at = cellCenter(row, 0);
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        return QToolTip::text();
    };
    // "Bit Rate" fits in 95 pixels, so it has no tip.
    QCOMPARE(tipOver(0), QString());
    QCOMPARE(tipOver(3), longKey);
    // Hidden so that no tip is left showing during the mouse moves below.
    QToolTip::hideText();

    const int valueWidth = m_editor->columnWidth(1);
    // The middle line of row 2, used for every move and press below.
    const int y = cellCenter(2, 0).y();
    // The pointer tells where the boundary can be taken hold of.
    QTest::mouseMove(grid, QPoint(60, y));
    QCOMPARE(grid->cursor().shape(), Qt::ArrowCursor);
    // x 96 is just past the 95-pixel key column, on the boundary.
    QTest::mouseMove(grid, QPoint(96, y));
    QCOMPARE(grid->cursor().shape(), Qt::SplitHCursor);

    // Dragged 30 pixels to the right: the keys gain them, the values give
    // them up, and the row under the pointer does not become current.
    m_editor->setCurrentCell(0, 1);
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(96, y));
    QTest::mouseMove(grid, QPoint(126, y));
    // From x 96 to x 126 is 30 pixels, so the key column grows from 95 to 125.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(126, y));
    QCOMPARE(m_editor->columnWidth(0), 125);
    // The value column loses the same 30 pixels, so the two columns together keep their width.
    QCOMPARE(m_editor->columnWidth(1), valueWidth - 30);
    // The press fell on row 2, yet row 0 stays current.
    QCOMPARE(m_editor->currentRow(), 0);

    // Never past the grid's edge, nor to nothing.
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(126, y));
    // The drag asks for 125 - 176 = -51 pixels.
    QTest::mouseMove(grid, QPoint(-50, y));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(-50, y));
    // The width stops at 16 instead.
    QCOMPARE(m_editor->columnWidth(0), 16);
}

QTEST_MAIN(TestValueListEditor)
#include "test_value_list_editor.moc"
