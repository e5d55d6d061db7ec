/*
 * Helpers that read a ValueListEditor's rows and drawn pixels, and drive it through real mouse and
 * key events. The pixel readers grab the viewport afresh on each call, so they see what is painted
 * at that moment. TypeValue and ChooseValue both focus the editor, make key's value cell in column
 * 1 current, and open its editor with F2.
 */
#include "EditorDriver.h"

#include "profiles/widgets/ValueListEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace EditorDriver {

QStringList Keys(const ValueListEditor *editor)
{
    QStringList result;
    for (int row = 0; row < editor->count(); ++row)
        result << editor->key(row);
    return result;
}

QStringList Values(const ValueListEditor *editor)
{
    QStringList result;
    for (int row = 0; row < editor->count(); ++row)
        result << editor->value(row);
    return result;
}

QRect CellRect(const ValueListEditor *editor, int row, int column)
{
    // visualRect gives viewport coordinates, which match both the viewport grabs and the clicks
    // sent to the viewport.
    return editor->visualRect(editor->model()->index(row, column));
}

QColor CellColor(ValueListEditor *editor, int row, int column)
{
    const QRect cell = CellRect(editor, row, column);
    // Samples three pixels in from the cell's right edge at mid-height, a point the text is
    // expected not to reach.
    return editor->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
}

QColor TextColor(ValueListEditor *editor, int row, int column)
{
    const QImage image = editor->viewport()->grab().toImage();
    // Shrinking by one pixel on each side keeps the cell's border out of the search. Starting from
    // white, any darker pixel wins, so a cell with nothing darker yields white.
    const QRect cell = CellRect(editor, row, column).adjusted(1, 1, -1, -1);
    QColor darkest = Qt::white;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qGray(c.rgb()) < qGray(darkest.rgb()))
                darkest = c;
        }
    }
    return darkest;
}

void ClickCell(ValueListEditor *editor, int row, int column)
{
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {},
                      CellRect(editor, row, column).center());
}

void TypeValue(ValueListEditor *editor, const QString &key, const QString &text)
{
    editor->setFocus();
    editor->setCurrentCell(editor->findRow(key), 1);
    QTest::keyClick(editor, Qt::Key_F2);
    // The in-place edit is taken to be whatever has focus after F2. QVERIFY2 returns only from
    // this void helper, so callers must check QTest::currentTestFailed.
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY2(edit, "no in-place edit opened");
    // Selecting everything makes the typed text replace the shown value, and Backspace on the
    // selection clears it.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

void ChooseValue(ValueListEditor *editor, const QString &key, const QString &caption)
{
    editor->setFocus();
    editor->setCurrentCell(editor->findRow(key), 1);
    QTest::keyClick(editor, Qt::Key_F2);
    // The first QComboBox child of the editor is taken as the drop-down.
    auto *list = editor->findChild<QComboBox *>();
    QVERIFY2(list, "no drop-down list opened");
    // Waits until the popup is actually shown, as after a user opens it.
    QTRY_VERIFY(list->view()->isVisible());
    const int index = list->findText(caption);
    QVERIFY(index >= 0);
    // Closing the popup, setting the index and emitting activated stand in for a click on the
    // item. The check then reads the committed value back under key.
    list->hidePopup();
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
    QCOMPARE(editor->valueOf(key), caption);
}

} // namespace EditorDriver
