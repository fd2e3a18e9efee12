#pragma once
// One copy per user and display: a later start hands over to the running copy, which shows
// its window. The copies meet at an address of the user's own (a local socket in a private
// folder on Linux, a named pipe on Windows); how they talk is the same everywhere.
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace quelvar {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      // no copy ran; this one listens for later starts
        HandedOver, // a running copy took the request and shows its window
        NoAnswer,   // a copy runs but did not answer
        Alone,      // no address could be had; this copy runs without the one-copy rule
        Foreign,    // another program serves the address; this copy runs on its own
    };

    // How the running copy serves later starts: a start that says nothing for silentMs is
    // dropped, and at most mostClients are served at once (the rest wait their turn). A
    // start waits lockWaitMs at most for the start lock.
    struct Limits {
        int silentMs = 3000;
        int mostClients = 8;
        int lockWaitMs = 5000;
    };

    // How long a later start waits for the running copy's answer.
    static constexpr int kAnswerWaitMs = 10000;

    // At the address for this user and display (DefaultAddress()).
    explicit SingleInstance(QObject* parent = nullptr);
    // At a given address, with given limits; an empty address gives Alone.
    SingleInstance(std::string address, Limits limits, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Where the copies of this user on this display meet; empty when no place of the user's
    // own can be had.
    static std::string DefaultAddress();

    // Hands over to a running copy, passing the starter's activation token (empty when it
    // has none), or claims the address for this copy, which then serves later starts. An
    // address left by a copy that was killed is taken over.
    Start Claim(const std::string& activationToken = {});
    // The same, passing also the X11 startup notification id the starter's launcher gave it
    // (DESKTOP_STARTUP_ID; empty when it has none). Where the system has no such ids, the
    // running copy is told only the token.
    Start Claim(const std::string& activationToken, const std::string& startupId) {
        startupId_ = startupId;
        return Claim(activationToken);
    }

    // Whether this copy serves later starts now.
    bool Listening() const;
    const std::string& Address() const { return address_; }

signals:
    // A later start asks this copy to show its window; the token is the starter's
    // activation token, the startup id its X11 startup notification id, each or both empty.
    void ShowRequested(const QString& activationToken, const QString& startupId = {});

private:
    // The system's own side, made and freed in the sibling files.
    class Server;
    struct ServerDeleter {
        void operator()(Server* server) const;
    };
    static Server* NewServer(SingleInstance& owner);
    std::string address_;
    std::string startupId_;
    Limits limits_;
    std::unique_ptr<Server, ServerDeleter> server_;
};

// What a later start sends, and what the running copy answers when it took the request.
// The request is one line, "show" with the activation token if there is one; a startup
// id follows on a line of its own ("startup <id>"), which a copy that knows no startup ids
// leaves unread. The running copy answers the first line, and reads on until the start has
// said all (the startup line, or the end of its sending).
std::string ShowRequest(std::string_view activationToken, std::string_view startupId = {});
inline constexpr std::string_view kShowAnswer = "ok\n";
// A request line without its line end, or nothing when it is none; the token comes back.
// Tokens are short and printable, without blanks; anything else is no request.
bool ParseShowRequest(std::string_view line, std::string& activationToken);
// The startup line without its line end; false (and the id empty) when it is none. The id
// is short and printable, without blanks, as a token.
bool ParseStartupLine(std::string_view line, std::string& startupId);
// The longest request line the running copy reads.
inline constexpr std::size_t kLongestRequest = 512;

// The display the window shows on, as a name part for the address: ":0", ":0.0",
// "unix:0" and "unix/:0" are one display; a long name is shortened to a fixed-size digest.
std::string DisplayKey(const std::string& x11Display, const std::string& waylandDisplay,
                       const std::string& platform);

// Shows a window to the user: restored if minimised, brought back onto a screen when no
// screen shows it, raised and activated (with the starter's activation token on Wayland,
// with the time stamp of its launch under X11), or marked as wanting attention where the
// desktop does not let it come to the front; the mark stays until the window has the focus.
void BringToFront(QWidget& window, const QString& activationToken = {},
                  const QString& startupId = {});

} // namespace quelvar
