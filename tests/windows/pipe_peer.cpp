// The other side of the program's one-copy pipe, for the Windows end-to-end tests. The
// pipe's name is the one the program takes for this user and session.
//   pipe_peer half   connects, sends half a request ("sho") and leaves; exit 1 when no
//                    copy served the pipe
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

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 2 ? argv[1] : "";
    if (command == "half")
        return Half();
    std::fprintf(stderr, "usage: pipe_peer half\n");
    return 2;
}
