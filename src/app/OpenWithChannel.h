#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

class QLocalSocket;
class QSocketNotifier;

// One window per user and copy of the program: a start that finds the
// window of an earlier one running hands it the files it was opened with
// and ends; the first start listens for those that follow.
//
// The channel is a local socket in a folder only the user can enter: the
// user's runtime folder ($XDG_RUNTIME_DIR/korvel), or, where there is none,
// a folder of the user's own in the temporary folder. The socket itself is
// the owner's only, and the window drops a connection from any other user.
// What comes through is a list of paths (OpenWithMessage), never a
// command; anything else is dropped whole. A socket left behind by a window
// that crashed is replaced by the next start.
//
// The window holds at most MaxConnections connections: one more drops the
// oldest that has said nothing yet, so senders that never speak cannot use
// up its descriptors, and a connection it cannot take for want of them
// waits; the window never stops listening.
class OpenWithChannel : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        // This start is the first: it listens, and pathsReceived brings it
        // the paths of the starts that follow.
        Listening,
        // A running window took the paths; this start has nothing more to do.
        HandedOver,
        // The paths went whole to a running window that has not answered in
        // time (busy, or stopped): it adds them when it gets to them. Not a
        // failure; this start has nothing more to do either.
        HandedOverUnacknowledged,
        // A window runs but did not take the paths: it could not be sent
        // them whole, or it hung up without taking them.
        NotTaken,
        // The channel cannot be made (no private folder for it); the program
        // runs without it, as a window of its own.
        Unavailable,
    };

    // programDir: the folder of the program's executable; each copy of the
    // program has a channel of its own. environment: where XDG_RUNTIME_DIR
    // and TMPDIR are read.
    explicit OpenWithChannel(
        const QString &programDir,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
        QObject *parent = nullptr);
    ~OpenWithChannel() override;

    // Hands paths (absolute) to a running window, or, when none runs,
    // starts listening. Two starts at once do this one after the other.
    Outcome Claim(const QStringList &paths);

    // The socket's path; empty when there is no private folder for it.
    QString SocketPath() const { return m_socketPath; }
    // Why the channel is unavailable, or the paths were not taken or not
    // yet acknowledged.
    QString errorString() const { return m_error; }

    // How long a start waits for the window's answer, and the window for
    // a sender's whole message.
    static constexpr int AnswerTimeoutMs = 10000;
    // The most connections the window holds at once; starts hand over one
    // after the other (Claim), so this leaves room for many.
    static constexpr int MaxConnections = 32;
    // The connections the window holds now.
    int HeldConnections() const { return int(m_held.size()); }

Q_SIGNALS:
    // Paths a later start was opened with; empty when it was opened with
    // none (the window only comes to the front).
    void pathsReceived(const QStringList &paths);

private:
    // A private folder for the socket: made owner-only when missing, and
    // refused when it exists but is not the user's alone.
    QString privateFolder(const QProcessEnvironment &environment);
    Outcome handOver(QLocalSocket &socket, const QStringList &paths);
    bool listen();
    void acceptConnections();
    // Takes a connection the listening socket accepted.
    void hold(int descriptor);
    // Makes room for one more connection: drops the oldest that has said
    // nothing, else the oldest. False when none is held.
    bool dropOldest();
    void release(QLocalSocket *socket);
    void readMessage(QLocalSocket *socket);

    struct Held
    {
        QLocalSocket *socket = nullptr;
        bool spoke = false;
    };

    QString m_socketPath;
    QString m_error;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    // Oldest first.
    std::vector<Held> m_held;
};
