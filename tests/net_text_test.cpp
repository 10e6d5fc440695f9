// The online side's text rules: escaping, which addresses are fetched, names for seats, the
// game server's reply, and tokens kept out of the log.
#include <gtest/gtest.h>

#include "services/net_text.h"
#include "services/profiles_reply.h"

namespace {

// Checks text functions on plain input and output, with no engine, fixture or server: percent
// encoding, the filter for service addresses, the cleaning of names, the masking of tokens and the
// reading of a profiles reply. The tests share no state and can run in any order. Much of the
// input is written as raw bytes, because the rules for broken UTF-8 and control characters apply
// below the level of whole characters.
TEST(NetText, PercentEncodingKeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string in, out;
    };
    // Encoding goes byte by byte with capital hex digits, so é, two bytes in UTF-8, gives two
    // groups. The last input has its length stated because a plain literal would end at the zero
    // byte.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a&b=c", "a%26b%3Dc"},
        {"100%", "100%25"},
        {"o'neil", "o%27neil"},
        {"é", "%C3%A9"},
        {"/?#[]@!$()*+,;", "%2F%3F%23%5B%5D%40%21%24%28%29%2A%2B%2C%3B"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(net::percentEncode(c.in), c.out) << c.in;
}

TEST(NetText, OnlyHttpsOrPlainHttpToThisMachineIsFetched) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://graph.example.com/me", true},
        {"HTTPS://Example.com", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.9.8.7/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://example.com/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://user@evil.com@127.0.0.1/x", false},
        {"http://127.0.0.1@evil.com/x", false},
        {"http://1270.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://a.example.com/x\r\nHost: b", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(net::isAllowedServiceAddress(c.url), c.allowed) << c.url;
}

TEST(NetText, NamesLoseControlCharactersAndBrokenUtf8) {
    EXPECT_EQ(net::sanitiseName("Zoë\x01\x1f\x7f"), "Zoë");
    // C2 9B is well-formed UTF-8 for U+009B, so a check for broken bytes alone would let it
    // through.
    EXPECT_EQ(net::sanitiseName("Ra\xc2\x9bvi"), "Ravi") << "C1 controls too";
    EXPECT_EQ(net::sanitiseName("Mi\xff\xfera"), "Mira");
    EXPECT_EQ(net::sanitiseName("\xed\xa0\x80x"), "x") << "an encoded surrogate is not UTF-8";
    // C0 AF spells a slash in two bytes where one is enough, a form UTF-8 forbids.
    EXPECT_EQ(net::sanitiseName("\xc0\xafx"), "x") << "overlong";
    EXPECT_EQ(net::sanitiseName("日本 🙂"), "日本 🙂");
    // Names from a profile or the server are cut where a typed one stops, at a whole character.
    EXPECT_EQ(net::sanitiseName(std::string(1 << 20, 'a')), std::string(24, 'a'));
    std::string umlauts;
    for (int i = 0; i < 30; ++i) umlauts += "ö";
    // The limit counts characters, not bytes: 24 of these at two bytes each make 48.
    EXPECT_EQ(net::sanitiseName(umlauts), umlauts.substr(0, 48));
    // The control character goes before the counting: 24 letters remain, not 23.
    EXPECT_EQ(net::sanitiseName("\x01" + std::string(30, 'b')), std::string(24, 'b')) << "what is left out does not count";
}

TEST(NetText, TokenValuesAreMasked) {
    struct Case {
        std::string in, out;
    };
    // A JSON value ends at its first unescaped quote, so the quote inside a\"b does not cut the
    // masking short and leave b behind. In an address the value ends at the ampersand, and the
    // fields after it stay readable.
    const Case cases[] = {
        {R"({"access_token":"EAAb12","user_id":"7"})", R"({"access_token":"***","user_id":"7"})"},
        {R"({"token" : "a\"b", "x":1})", R"({"token" : "***", "x":1})"},
        {"https://g.example.com/me?access_token=abc&fields=id", "https://g.example.com/me?access_token=***&fields=id"},
        {"Authorization: Bearer abc.def", "Authorization: Bearer ***"},
        {"no secrets here", "no secrets here"},
    };
    for (const auto& c : cases) EXPECT_EQ(net::maskTokens(c.in), c.out) << c.in;
    // The second argument is a known secret, masked wherever it stands, even with no key or Bearer
    // in front.
    EXPECT_EQ(net::maskTokens("raw sEcReT in text", "sEcReT"), "raw *** in text");
}

TEST(ProfilesReply, RecordsAreReadAsTextAndAnythingElseIsNone) {
    const auto three = profiles::parse(
        R"({"x":1,"Profiles":{"extra":[1],"player":[{"id":"a","name":"Mira","avatarUrl":"https://p/1.png","k":{}},)"
        R"({"id":12,"name":3.5,"avatarUrl":null},{"name":{"nested":"x"},"id":true},5,[1]]}})");
    ASSERT_EQ(three.size(), 3u) << "entries that are not objects are skipped";
    EXPECT_EQ(three[0].id, "a");
    EXPECT_EQ(three[0].name, "Mira");
    EXPECT_EQ(three[0].avatarUrl, "https://p/1.png");
    // Numbers are taken over as text, while null, true and a nested object give an empty string.
    // Their record still counts, even when nothing in it could be read, as in the third.
    EXPECT_EQ(three[1].id, "12");
    EXPECT_EQ(three[1].name, "3.5");
    EXPECT_EQ(three[1].avatarUrl, "");
    EXPECT_EQ(three[2].name, "");
    EXPECT_EQ(three[2].id, "");

    // Two of these replies hold a complete record but lack the last closing brace: nothing is
    // taken from a document that does not end properly.
    for (const char* none : {"", "null", "[]", "{}", "{\"Profiles\":[]}", "{\"Profiles\":{\"player\":{}}}",
                             "{\"Profiles\":{\"player\":[{\"name\":\"a\"}]}", "{\"Profiles\":{\"player\":[]}}",
                             "{\"Profiles\"\xff:{\"player\":[{\"name\":\"a\"}]}"})
        EXPECT_TRUE(profiles::parse(none).empty()) << none;

    // Bytes that are not UTF-8 leave their text, and only their text.
    const auto cleaned = profiles::parse("{\"Profiles\":{\"player\":[{\"name\":\"\xffZo\xc3\xab\xc3\"},"
                                         "{\"name\":\"Ravi\",\"avatarUrl\":\"https://p/\xe2\x82.png\"}]}}");
    ASSERT_EQ(cleaned.size(), 2u);
    // The FF in front and the C3 cut off by the closing quote are dropped; the C3 AB between them
    // is a whole ë and stays.
    EXPECT_EQ(cleaned[0].name, "Zo\xc3\xab");
    EXPECT_EQ(cleaned[1].name, "Ravi");
    // E2 82 begins a three-byte character that never ends, so both bytes go and the full stop
    // after them is kept.
    EXPECT_EQ(cleaned[1].avatarUrl, "https://p/.png");

    // A repeated key counts as its last value, as a JSON object would keep it.
    EXPECT_TRUE(profiles::parse(R"({"Profiles":{"player":[{"name":"a"}],"player":7}})").empty());
    // The same rule one level up: the second Profiles replaces the first whole, and their lists
    // are not joined.
    const auto last = profiles::parse(R"({"Profiles":{"player":[{"name":"a"}]},"Profiles":{"player":[{"name":"b"}]}})");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].name, "b");
}

} // namespace
