// A batch file of generated two-zone sites, the same for every benchmark that runs one: varied
// sites within the ranges of the default file, none of which needs a message.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace kestrava::bench {

inline std::filesystem::path writeGeneratedBatch(const std::filesystem::path& folder, int count)
{
    std::mt19937 random(20240611);
    auto between = [&](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    const auto path = folder / "generated.csv";
    std::ofstream out(path, std::ios::binary);
    out << count << ",Site,K,n,i,ax,ay,az,Zs,Ys,C0 ethanol,threshold,rate ethanol,R ethanol,C0 COC,MCL,"
                    "rate COC,R COC,col spacing,row spacing,Ks,time\r\n";
    char line[512];
    for (int n = 1; n <= count; ++n) {
        const double ax = between(10, 20);
        std::snprintf(line, sizeof line,
                      "\"Site %d\",%.0f,0.2,0.005,%.2f,%.3f,0.0001,10,100,%.0f,3,%.2f,1,%.1f,0.005,%.2f,1,10,5,0,100\r\n",
                      n, between(2500, 5000), ax, ax / between(8, 12), between(2000, 6000), between(4, 6),
                      between(50, 150), between(1.8, 3));
        out << line;
    }
    return path;
}

}  // namespace kestrava::bench
