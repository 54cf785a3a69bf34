// Numbers read the same under every C locale the program may run in: the desktop adopts the
// user's (a decimal comma under de_DE), and an overflow must stay an overflow (RunError 6) there.
// The de_DE locale is generated into a scratch folder (localedef, LOCPATH), which needs no
// administrator rights; where the locale sources are missing the cases run in the C locale only.
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "support/GermanLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kestrava::testing {
namespace {

struct LocaleCase {
    const char* text;
    char mark;
    int number;  // 0: the value
    double value;
};

void expectConversions()
{
    const LocaleCase cases[] = {
        {"1,5e400", ',', 6, 0},  {"1.5e400", '.', 6, 0},  {"-1,5E+400", ',', 6, 0}, {"123456e305", '.', 6, 0},
        {"0,0001e-400", ',', 0, 0}, {"1.5e-400", '.', 0, 0}, {"0,1e309", ',', 0, 1e308}, {"1,5", ',', 0, 1.5},
        {"2.5e3", '.', 0, 2500},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const double value = toDouble(c.text, c.mark);
            EXPECT_EQ(c.number, 0) << "read as " << value;
            EXPECT_EQ(value, c.value);
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

TEST(Locale, AnOverflowIsAnOverflowUnderADecimalCommaLocale)
{
    expectConversions();
    GermanLocale german;
    if (!german.active())
        GTEST_LOG_(INFO) << "de_DE.UTF-8 could not be generated: checked in the C locale only";
    else
        EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
    expectConversions();
}

}  // namespace
}  // namespace kestrava::testing
