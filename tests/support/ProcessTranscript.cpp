/*
 * Records an EncoderProcess's outputRead, outputEnded and finished signals into public lists and
 * an exit status, and lets a test wait on them. Each handler records first and then calls Told,
 * which runs the wake callback that exists only during WaitUntil. That callback rechecks the
 * condition and quits a local event loop, which a single-shot timer also quits. The destructor
 * disconnects every handler so none reaches a destroyed transcript.
 */
#include "ProcessTranscript.h"

#include <QEventLoop>
#include <QTimer>

ProcessTranscript::ProcessTranscript(EncoderProcess &process)
{
    m_connections << QObject::connect(&process, &EncoderProcess::outputRead, &process,
                                      [this](const QByteArray &chunk) {
                                          chunks << chunk;
                                          order << QStringLiteral("output");
                                          Told();
                                      });
    m_connections << QObject::connect(&process, &EncoderProcess::outputEnded, &process, [this] {
        order << QStringLiteral("ended");
        Told();
    });
    m_connections << QObject::connect(&process, &EncoderProcess::finished, &process,
                                      [this](const EncoderProcess::ExitStatus &exit) {
                                          status = exit;
                                          order << QStringLiteral("finished");
                                          Told();
                                      });
}

ProcessTranscript::~ProcessTranscript()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
}

void ProcessTranscript::Told()
{
    if (m_wake)
        m_wake();
}

bool ProcessTranscript::WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // A condition already met would otherwise wait for another signal or the whole timeout.
    if (done())
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The callback captures the local loop and done by reference, so it is cleared after exec
    // returns, before both go out of scope.
    m_wake = [&] {
        if (done())
            loop.quit();
    };
    timeout.start(timeoutMs);
    loop.exec();
    m_wake = nullptr;
    // done() is asked once more, so a timeout still reports whether the condition holds at that
    // moment.
    return done();
}

bool ProcessTranscript::WaitForChunks(int count, int timeoutMs)
{
    return WaitUntil([this, count] { return chunks.size() >= count; }, timeoutMs);
}

bool ProcessTranscript::WaitForOutputEnd(int timeoutMs)
{
    return WaitUntil([this] { return order.contains(QStringLiteral("ended")); }, timeoutMs);
}

bool ProcessTranscript::WaitForFinished(int timeoutMs)
{
    return WaitUntil([this] { return status.has_value(); }, timeoutMs);
}
