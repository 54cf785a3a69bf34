/*
 * Finds the folder of shipped files. It looks first at the folder named relative to the
 * executable's own folder, then, only for an executable that lies inside the build tree, at the
 * source tree's data folder. When neither is a directory it throws a RunError that names the first
 * place. The build must define all three places, or compilation stops at the #error.
 */
#include "run/ShippedData.h"

#include "core/RunError.h"
#include "run/ApplicationFolder.h"

#include <algorithm>
#include <system_error>

#if !defined(KESTRAVA_DATA_FROM_BIN) || !defined(KESTRAVA_BUILD_DIR) || !defined(KESTRAVA_SOURCE_DATA_DIR)
#error "The build names the shipped folder relative to bin/, the build tree and the source tree's data/"
#endif

namespace kestrava {

namespace fs = std::filesystem;

namespace {

// Compares the two weakly canonical paths element by element. The file is within the folder when
// the folder's elements all match the file's leading ones: /b/build holds /b/build/bin/k, but
// /b/buildx/k is not within it, because whole elements are compared. An empty folder path or an
// error left in ec gives false.
bool isWithin(const fs::path& file, const fs::path& folder)
{
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec || d.empty())
        return false;
    auto [folderEnd, fileAt] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    (void)fileAt;
    return folderEnd == d.end();
}

}  // namespace

fs::path locateShippedData(const ShippedDataPlaces& places)
{
    std::error_code ec;
    // lexically_normal folds the relative part's .. steps, so bin/../share/kestrava becomes a
    // plain share/kestrava path, both when returned and in the error message.
    const fs::path beside = (places.executable.parent_path() / places.fromExecutable).lexically_normal();
    if (fs::is_directory(beside, ec))
        return beside;
    // An empty build tree turns the fallback off; otherwise the source data counts only for an
    // executable found inside that tree.
    if (!places.buildTree.empty() && isWithin(places.executable, places.buildTree) &&
        fs::is_directory(places.sourceData, ec))
        return places.sourceData;
    throw RunError(ErrorNumber::PathFileAccess, "The program's shipped files are missing: there is no folder " +
                                                    beside.string() + " beside " + places.executable.string());
}

ShippedDataPlaces thisProgramsDataPlaces()
{
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw RunError(ErrorNumber::PathFileAccess, "Cannot find the running program's file: " + ec.message());
    return {std::move(executable), KESTRAVA_DATA_FROM_BIN, KESTRAVA_BUILD_DIR, KESTRAVA_SOURCE_DATA_DIR};
}

fs::path shippedDataFolder() { return locateShippedData(thisProgramsDataPlaces()); }

}  // namespace kestrava
