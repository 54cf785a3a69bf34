#include "run/ApplicationFolder.h"

#include "core/RunError.h"

#include <cstdlib>
#include <system_error>

namespace kestrava {

namespace fs = std::filesystem;

fs::path defaultApplicationFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "Kestrava";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "Kestrava";
    return fs::current_path() / "Kestrava";
}

void prepareApplicationFolder(const fs::path& folder)
{
    const fs::path shipped = shippedDataFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw RunError(ErrorNumber::PathFileAccess, "Cannot create the application folder " + folder.string() + ": " + ec.message());
    for (const auto& entry : fs::recursive_directory_iterator(shipped, ec)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path target = folder / fs::relative(entry.path(), shipped);
        if (fs::exists(target))
            continue;
        fs::create_directories(target.parent_path(), ec);
        fs::copy_file(entry.path(), target, ec);
        if (ec)
            throw RunError(ErrorNumber::PathFileAccess, "Cannot copy " + entry.path().filename().string() + " into " +
                                                            folder.string() + ": " + ec.message());
    }
}

}  // namespace kestrava
