#pragma once
// One copy per user and display: a later start hands over to the running copy, which shows
// its window, through a local socket in the user's runtime folder.
#include <QLocalServer>
#include <QObject>

#include <filesystem>

namespace quelvar {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      // no copy ran; this one listens for later starts
        HandedOver, // a running copy took the request and shows its window
        NoAnswer,   // a copy runs but did not answer
        Alone,      // no socket could be had; this copy runs without the one-copy rule
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket for this user and display: in $XDG_RUNTIME_DIR, else in a private folder
    // of the user's own; empty when no safe folder can be had.
    static std::filesystem::path SocketPath();

    // Hands over to a running copy, or claims the socket for this one. A socket left by a
    // copy that was killed is taken over.
    Start Claim();

signals:
    // A later start asks this copy to show its window.
    void ShowRequested();

private:
    void Serve();
    QLocalServer server_;
};

// Shows a window to the user: restored if minimised, raised and activated.
void BringToFront(QWidget& window);

} // namespace quelvar
