// Batch input files for the tests, built from the default site of the main window: conductivity
// 3650 ft/yr, porosity 0.2, gradient 0.005 (velocity 91.25 ft/yr), dispersivities 15, 1.5 and
// 0.0001 ft, source 10 ft thick and 100 ft wide, ethanol 4000 mg/L with threshold 3 mg/L and rate
// 5.11 1/yr, COC 100 mg/L with target 0.005 mg/L and rate 2.26 1/yr, retardation 1, grid 10 x 5
// ft, no source decay, steady state (100 yr).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrava::testing {

using DatasetFields = std::vector<std::string>;  // the 21 field texts, field n at index n - 1

inline DatasetFields defaultSite(const std::string& label = "\"Default site\"")
{
    return {label, "3650", "0.2", "0.005", "15", "1.5", "0.0001", "10", "100", "4000", "3",
            "5.11", "1", "100", "0.005", "2.26", "1", "10", "5", "0", "100"};
}

// The default site with some fields replaced: {field number, text}.
inline DatasetFields site(const std::string& label, const std::map<int, std::string>& changes)
{
    DatasetFields f = defaultSite(label);
    for (const auto& [field, text] : changes)
        f.at(field - 1) = text;
    return f;
}

inline std::string joinFields(const DatasetFields& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + fields[i];
    return line;
}

inline const std::string kHeadings =
    "Label,K (ft/yr),Porosity,Gradient,AlfaX,AlfaY,AlfaZ,Zs,Ys,C0 ethanol,Threshold,Rate ethanol,R ethanol,"
    "C0 COC,MCL,Rate COC,R COC,Col spacing,Row spacing,Ks,Time";

// Count and headings on line 1, one dataset per line, CR LF line ends.
inline std::string batchFile(const std::vector<DatasetFields>& datasets, int count = -1)
{
    std::string text = std::to_string(count < 0 ? static_cast<int>(datasets.size()) : count) + "," + kHeadings + "\r\n";
    for (const DatasetFields& d : datasets)
        text += joinFields(d) + "\r\n";
    return text;
}

}  // namespace kestrava::testing
