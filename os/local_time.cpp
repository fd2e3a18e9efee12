#include "os/local_time.h"

#include <time.h>

namespace quelvar {

std::tm LocalTime(std::time_t moment) {
    std::tm local {};
    ::localtime_r(&moment, &local);
    return local;
}

} // namespace quelvar
