/*
 * Creates a uniquely named folder under the system temporary directory and deletes it, contents
 * included, on destruction.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kestrava::testing {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrava-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, leaving the created path in pattern.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kestrava::testing
