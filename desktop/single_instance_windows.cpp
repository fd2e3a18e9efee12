// The one-copy rule on Windows: a named pipe of the user's session (the toolkit's local
// server), and a named mutex of the session that lets one start at a time claim it. Any
// program can make a pipe of that name first: a start obeys only the user's own Quelvar.
#include "desktop/single_instance.h"

#include <windows.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quelvar {
namespace {

std::wstring Wide(const std::string& utf8) {
    return QString::fromStdString(utf8).toStdWString();
}

// Held while a start looks for a running copy and, finding none, claims the pipe: two
// starts at once never both become the first. A mutex whose owner died is free again.
class StartLock {
public:
    StartLock(const std::string& name, int waitMs)
        : mutex_(::CreateMutexW(nullptr, FALSE, (L"Local\\" + Wide(name)).c_str())) {
        if (mutex_) {
            const DWORD result = ::WaitForSingleObject(mutex_, static_cast<DWORD>(waitMs));
            held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        }
    }
    ~StartLock() { Release(); }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    void Release() {
        if (held_)
            ::ReleaseMutex(mutex_);
        held_ = false;
        if (mutex_)
            ::CloseHandle(mutex_);
        mutex_ = nullptr;
    }

private:
    HANDLE mutex_;
    bool held_ = false;
};

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as (its token's TOKEN_USER), or nothing.
std::vector<BYTE> ProcessUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const UniqueHandle closer(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

// The file name of the program a process runs, without its folder, or nothing.
QString ProgramFileName(HANDLE process) {
    std::vector<wchar_t> path(32768);
    auto size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size))
        return {};
    return QFileInfo(QString::fromWCharArray(path.data(), static_cast<qsizetype>(size))).fileName();
}

// Whether a process runs as this user, from a program file of this program's name (a
// renamed copy finds copies of its own name).
bool IsOwnCopy(DWORD processId) {
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return false;
    const std::vector<BYTE> theirs = ProcessUser(process.get());
    const std::vector<BYTE> ours = ProcessUser(::GetCurrentProcess());
    if (theirs.empty() || ours.empty() ||
        !::EqualSid(reinterpret_cast<const TOKEN_USER*>(theirs.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(ours.data())->User.Sid))
        return false;
    const QString name = ProgramFileName(process.get());
    return !name.isEmpty() &&
           name.compare(ProgramFileName(::GetCurrentProcess()), Qt::CaseInsensitive) == 0;
}

} // namespace

class SingleInstance::Server : public QObject {
public:
    explicit Server(SingleInstance& owner) : owner_(owner) {
        // Only this user's processes may connect.
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.setMaxPendingConnections(owner_.limits_.mostClients);
        connect(&server_, &QLocalServer::newConnection, this, [this] { Accept(); });
    }

    bool Listen() { return server_.listen(QString::fromStdString(owner_.address_)); }
    bool Listening() const { return server_.isListening(); }

private:
    void Accept() {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            auto* silent = new QTimer(client);
            silent->setSingleShot(true);
            connect(silent, &QTimer::timeout, client, &QLocalSocket::abort);
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // What a start sent so far goes with its connection: a later connection never
            // finds it, even one the system puts at the same address.
            connect(client, &QLocalSocket::readyRead, this,
                    [this, client, received = std::make_shared<QByteArray>()] {
                        Read(client, *received);
                    });
            silent->start(owner_.limits_.silentMs);
        }
    }

    void Read(QLocalSocket* client, QByteArray& received) {
        // A start that was answered or dropped is not read again.
        if (client->state() != QLocalSocket::ConnectedState)
            return;
        received += client->read(static_cast<qint64>(kLongestRequest) + 1 - received.size());
        const auto end = received.indexOf('\n');
        if (end < 0) {
            if (received.size() > static_cast<qsizetype>(kLongestRequest))
                client->disconnectFromServer();
            return;
        }
        std::string token;
        if (ParseShowRequest({received.constData(), static_cast<std::size_t>(end)}, token)) {
            emit owner_.ShowRequested(QString::fromStdString(token));
            client->write(kShowAnswer.data(), static_cast<qint64>(kShowAnswer.size()));
            client->flush();
        }
        client->disconnectFromServer();
    }

    SingleInstance& owner_;
    QLocalServer server_;
};

SingleInstance::Server* SingleInstance::NewServer(SingleInstance& owner) {
    return new Server(owner);
}

void SingleInstance::ServerDeleter::operator()(Server* server) const {
    delete server;
}

// Pipe names are seen by every session of the machine: the name holds the user's and the
// session's.
std::string SingleInstance::DefaultAddress() {
    wchar_t user[257] = {};
    DWORD size = 257;
    DWORD session = 0;
    if (!::GetUserNameW(user, &size) || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return {};
    std::wstring name = L"Quelvar-" + std::wstring(user) + L"-" + std::to_wstring(session);
    // A pipe name holds no backslash.
    std::replace(name.begin(), name.end(), L'\\', L'_');
    return QString::fromStdWString(name).toStdString();
}

bool SingleInstance::Listening() const {
    return server_->Listening();
}

SingleInstance::Start SingleInstance::Claim(const std::string& activationToken) {
    if (address_.empty())
        return Start::Alone;
    StartLock lock(address_ + ".lock", limits_.lockWaitMs);
    QLocalSocket running;
    running.connectToServer(QString::fromStdString(address_));
    if (running.waitForConnected(1000)) {
        lock.Release();
        // Whoever serves the pipe hears nothing from this start unless it is the user's own
        // Quelvar; this copy then runs on its own and leaves the name alone.
        ULONG server = 0;
        if (!::GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(running.socketDescriptor()),
                                           &server) ||
            !IsOwnCopy(server))
            return Start::Foreign;
        // The running copy may bring its window to the front: this start has the user's
        // attention and passes it on.
        if (!::AllowSetForegroundWindow(server))
            ::AllowSetForegroundWindow(ASFW_ANY);
        const std::string request = ShowRequest(activationToken);
        running.write(request.data(), static_cast<qint64>(request.size()));
        QElapsedTimer waited;
        waited.start();
        QByteArray answer;
        while (answer.size() < static_cast<qsizetype>(kShowAnswer.size()) &&
               waited.elapsed() < kAnswerWaitMs) {
            if (running.bytesToWrite() > 0)
                running.waitForBytesWritten(100);
            // What came while the request was written, or before the copy hung up, is read
            // too: a copy that answers and hangs up at once leaves no more to wait for.
            if (running.bytesAvailable() > 0 || running.waitForReadyRead(100))
                answer += running.readAll();
            else if (running.state() != QLocalSocket::ConnectedState)
                break;
        }
        return answer.startsWith(
                   QByteArray(kShowAnswer.data(), static_cast<qsizetype>(kShowAnswer.size())))
                   ? Start::HandedOver
                   : Start::NoAnswer;
    }
    return server_->Listen() ? Start::First : Start::Alone;
}

} // namespace quelvar
