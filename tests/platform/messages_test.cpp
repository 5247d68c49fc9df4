#include "platform/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nothing of the input can reach the terminal as a control: each is shown escaped, and a long
// text is cut.
TEST(Messages, InputIsShownEscapedAndCut) {
    struct Case {
        std::string Given, Shown;
    };
    const Case cases[] = {
        {"keys.txt", "keys.txt"},
        {"žluťoučký kůň.png", "žluťoučký kůň.png"},
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
        {"a\nb\rc\td\x7f", "a\\nb\\rc\\td\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // a C1 control, as UTF-8
        {"\x9b"
         "31m\xff",
         "\\x9b31m\\xff"},           // bytes that are no UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},  // an overlong slash
        {std::string(100, 'x'), std::string(100, 'x')},
        {std::string(101, 'x'), std::string(100, 'x') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::Shown(c.Given), c.Shown) << c.Shown;

    std::string escapes;
    for (int i = 0; i < 100; ++i) escapes += "\\x1b";
    EXPECT_EQ(platform::Shown(std::string(10'000'000, '\x1b')), escapes + "...");
}

}  // namespace
