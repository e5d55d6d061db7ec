#pragma once

#include "tasks/ltvItemData.h"

#include <QList>
#include <QStringList>

class TaskTable;

// Rows for the task list's tests: row n holds eleven texts that each name
// their row, with time texts where the record has numbers.
namespace TaskRows {

ltvItemData Record(int n);
// The eleven texts of a record, in the row's order.
QStringList Texts(const ltvItemData &data);
// rows records 0, 1, ... appended to the table.
void Fill(TaskTable &table, int rows);
// Which record each row now holds, matched by all eleven texts; -1 for none.
QList<int> Order(const TaskTable &table);

} // namespace TaskRows
