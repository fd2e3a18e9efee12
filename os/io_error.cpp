#include "os/io_error.h"

#include <cerrno>

namespace quelvar {

std::string IoErrorText(int windowsCode) {
    switch (windowsCode) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Ungültiger Dateiname";
    case 4: return "Zu viele geöffnete Dateien";
    case 5: return "Dateizugriff verweigert";
    default: return "E/A-Fehler " + std::to_string(windowsCode);
    }
}

// The errno values the file helpers give, on Windows those of the C runtime.
int WindowsErrorCode(int posixError) {
    switch (posixError) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return 5;
    case ENOSPC:
        return 112;
    default:
        return 1000 + posixError;
    }
}

} // namespace quelvar
