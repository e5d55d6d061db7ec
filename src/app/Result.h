#pragma once

#include <QString>

#include <utility>

// What an operation that can fail gives back: its value, or the text that
// tells the user why there is none. Every such operation answers in this one
// shape, so a caller never has to find out whether this one chose a bool
// with an out-parameter, an error field that is empty on success or a status
// of its own. Where there is no reason to give, only "nothing",
// std::optional says so instead.
//
// A failure's value() is T's default value: code that goes on after a
// failure works on nothing rather than on something half made.
template <typename T> class [[nodiscard]] Result
{
public:
    // Not explicit: "return value;" is how an operation succeeds.
    Result(T value) : m_value(std::move(value)) {}
    static Result Failure(QString error)
    {
        Result result{T()};
        result.m_failed = true;
        result.m_error = std::move(error);
        return result;
    }

    bool ok() const { return !m_failed; }
    const T &value() const & { return m_value; }
    T value() && { return std::move(m_value); }
    // Empty when ok().
    const QString &error() const { return m_error; }

private:
    T m_value;
    QString m_error;
    bool m_failed = false;
};

// An operation that gives nothing but can fail.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    static Result Failure(QString error)
    {
        Result result;
        result.m_failed = true;
        result.m_error = std::move(error);
        return result;
    }

    bool ok() const { return !m_failed; }
    // Empty when ok().
    const QString &error() const { return m_error; }

private:
    QString m_error;
    bool m_failed = false;
};
