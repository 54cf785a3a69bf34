// A process-wide de_DE.UTF-8 C locale (a decimal comma), as the desktop adopts it from a German
// user's environment. The locale is generated into a scratch folder (localedef, LOCPATH), which
// needs no administrator rights; where the locale sources are missing it stays inactive and the
// callers check in the C locale only.
#pragma once

#include "support/TempFolder.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace kestrava::testing {

// Switches the process to a generated de_DE.UTF-8 for the lifetime of the object.
class GermanLocale {
public:
    GermanLocale()
    {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        ::setenv("LOCPATH", folder_.path().c_str(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;
    bool active() const { return active_; }

private:
    TempFolder folder_;
    bool active_ = false;
};

}  // namespace kestrava::testing
