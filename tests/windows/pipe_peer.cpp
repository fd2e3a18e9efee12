// The other side of the program's one-copy pipe, for the Windows end-to-end tests. The
// pipe's name is the one the program takes for this user and session.
//   pipe_peer half   connects, sends half a request ("sho") and leaves; exit 1 when no
//                    copy served the pipe
//   pipe_peer squat  serves the pipe as a running copy would, answering "ok" to every
//                    line, until it is ended; prints "listening" once the pipe is there,
//                    then "connected" for each connection and "request <line>" for each
//                    line (each line flushed)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::wstring PipeName() {
    wchar_t user[257] = {};
    DWORD size = 257;
    DWORD session = 0;
    ::GetUserNameW(user, &size);
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    std::wstring name = L"Quelvar-" + std::wstring(user) + L"-" + std::to_wstring(session);
    std::replace(name.begin(), name.end(), L'\\', L'_');
    return L"\\\\.\\pipe\\" + name;
}

int Half() {
    const std::wstring name = PipeName();
    // Every instance may be busy for a moment.
    for (int tries = 0; tries < 50; ++tries) {
        HANDLE pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            const bool sent = ::WriteFile(pipe, "sho", 3, &written, nullptr) && written == 3;
            ::FlushFileBuffers(pipe);
            ::CloseHandle(pipe);
            return sent ? 0 : 1;
        }
        if (::GetLastError() != ERROR_PIPE_BUSY)
            break;
        ::WaitNamedPipeW(name.c_str(), 100);
    }
    std::fprintf(stderr, "pipe_peer: no copy serves the pipe (error %lu)\n", ::GetLastError());
    return 1;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int Squat() {
    HANDLE pipe = ::CreateNamedPipeW(PipeName().c_str(), PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                     PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "pipe_peer: no pipe (error %lu)\n", ::GetLastError());
        return 1;
    }
    Say("listening");
    // One instance, served again after each connection: the name never goes away.
    for (;;) {
        // A client that came and went before it was taken (ERROR_NO_DATA) is let go too.
        if (::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
            Say("connected");
            std::string line;
            char c = 0;
            DWORD got = 0;
            while (line.size() < 512 && ::ReadFile(pipe, &c, 1, &got, nullptr) && got == 1) {
                if (c != '\n') {
                    line += c;
                    continue;
                }
                Say("request " + line);
                DWORD written = 0;
                ::WriteFile(pipe, "ok\n", 3, &written, nullptr);
                ::FlushFileBuffers(pipe);
                break;
            }
        }
        ::DisconnectNamedPipe(pipe);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 2 ? argv[1] : "";
    if (command == "half")
        return Half();
    if (command == "squat")
        return Squat();
    std::fprintf(stderr, "usage: pipe_peer half | squat\n");
    return 2;
}
