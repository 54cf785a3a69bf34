// Where the program finds its shipped files: beside the installed executable first, the source
// tree's data/ only for a program inside its build tree, and otherwise RunError 75 naming the
// folder it looked for.
#include "run/ShippedData.h"

#include "support/RunErrorOf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace kestrava::testing {
namespace {

namespace fs = std::filesystem;

class ShippedData : public ::testing::Test {
protected:
    // An installed tree (prefix/bin, prefix/share/kestrava), a build tree and a source data/.
    ShippedData()
    {
        for (const char* folder : {"prefix/bin", "prefix/share/kestrava", "build/src/app", "source/data"})
            fs::create_directories(temp / folder);
        for (const char* program : {"prefix/bin/kestrava-cli", "build/src/app/kestrava-cli"})
            std::ofstream(temp / program) << "program";
    }

    ShippedDataPlaces places(const std::string& executable) const
    {
        return {temp / executable, "../share/kestrava", temp / "build", temp / "source/data"};
    }

    TempFolder temp;
};

TEST_F(ShippedData, InstalledProgramFindsTheFolderBesideItsExecutable)
{
    EXPECT_EQ(locateShippedData(places("prefix/bin/kestrava-cli")), (temp / "prefix/share/kestrava").lexically_normal());
}

TEST_F(ShippedData, ProgramInTheBuildTreeFallsBackToTheSourceData)
{
    EXPECT_EQ(locateShippedData(places("build/src/app/kestrava-cli")), temp / "source/data");
}

TEST_F(ShippedData, InstalledProgramWithoutItsFolderIsAFileAccessErrorNamingIt)
{
    // The source tree is still there, but an installed program must not reach back to it.
    fs::remove_all(temp / "prefix/share/kestrava");
    const RunError error = runErrorOf([&] { locateShippedData(places("prefix/bin/kestrava-cli")); });
    EXPECT_EQ(error.number(), 75);
    EXPECT_NE(error.description().find((temp / "prefix/share/kestrava").lexically_normal().string()), std::string::npos)
        << error.description();
}

TEST_F(ShippedData, BuildTreeProgramWithoutSourceDataIsAFileAccessError)
{
    fs::remove_all(temp / "source/data");
    EXPECT_EQ(runErrorOf([&] { locateShippedData(places("build/src/app/kestrava-cli")); }).number(), 75);
}

TEST(ShippedDataOfThisProgram, TestsInTheBuildTreeFindTheShippedInput)
{
    EXPECT_TRUE(fs::is_regular_file(locateShippedData(thisProgramsDataPlaces()) / "input.csv"));
}

// The shipped help explains the Solution choice, in a section the contents link to, naming each of
// the window's three choices.
TEST(ShippedDataOfThisProgram, TheHelpExplainsTheSolutionChoice)
{
    std::ifstream in(locateShippedData(thisProgramsDataPlaces()) / "Kestrava1.0Help.html");
    const std::string help{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(help.find("<a href=\"#solution\">"), std::string::npos);
    const auto section = help.find("name=\"solution\"");
    ASSERT_NE(section, std::string::npos);
    const std::string text = help.substr(section, help.find("<h2>", section) - section);
    for (const char* choice : {"<b>Domenico (as published)</b>", "<b>exact</b>", "<b>both</b>", "zero-order"})
        EXPECT_NE(text.find(choice), std::string::npos) << choice;
}

}  // namespace
}  // namespace kestrava::testing
