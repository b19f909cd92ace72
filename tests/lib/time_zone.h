// Sets TZ for the life of a test and puts the old one back, for the tests of
// local days and times.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace toriv::tests {

class Zone {
public:
    explicit Zone(const char *tz)
    {
        if (const char *old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    Zone(const Zone &) = delete;
    Zone &operator=(const Zone &) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace toriv::tests
