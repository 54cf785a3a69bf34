// Fuzz target: any bytes as a workbook of the application folder, which a user may replace with
// anything (a malformed zip, a zip bomb, hostile XML), read as the viewers read it. Every input
// must end normally or in a RunError: no crash, hang, leak or unbounded allocation.
#include "core/RunError.h"
#include "export/Workbook.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// One scratch file per fuzzing process, in memory where the system offers it.
const std::filesystem::path& scratchWorkbook()
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path folder = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
        return folder / ("kestrava-fuzz-" + std::to_string(::getpid()) + ".xlsx");
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& file = scratchWorkbook();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        (void)kestrava::readWorksheet(file);
        (void)kestrava::readWorksheet(file, "Sheet2");
    } catch (const kestrava::RunError&) {
    }
    std::remove(file.c_str());
    return 0;
}
