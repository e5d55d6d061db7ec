#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The encoder program's code takes and gives command lines as std::string
// lists; the tests write and read them as Qt's.
namespace StringLists {

inline std::vector<std::string> ToStd(const QStringList &list)
{
    std::vector<std::string> result;
    result.reserve(std::size_t(list.size()));
    for (const QString &item : list)
        result.push_back(item.toStdString());
    return result;
}

inline QStringList FromStd(const std::vector<std::string> &list)
{
    QStringList result;
    result.reserve(qsizetype(list.size()));
    for (const std::string &item : list)
        result << QString::fromStdString(item);
    return result;
}

} // namespace StringLists
