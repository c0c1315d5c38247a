#include "Platform/Net/RequestCheck.hpp"
#include "Platform/Net/ServiceAddress.hpp"

#include <gtest/gtest.h>

using platform::net::ServiceAddress;

TEST(ServiceAddress, AcceptsOriginsOnly)
{
    const struct {
        const char* text;
        const char* origin; // nullptr: refused
    } cases[] = {
        {"https://coach.example.com", "https://coach.example.com"},
        {"https://Coach.Example.com/", "https://coach.example.com"},
        {"HTTPS://coach.example.com:8443", "https://coach.example.com:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]:9/", "http://[::1]:9"},
        {"https://[2001:db8::1]", "https://[2001:db8::1]"},
        {"http://coach.example.com", nullptr}, // the key would travel in the clear
        {"http://localhost:8080", nullptr},    // a name, which a resolver may send elsewhere
        {"http://127.0.0.2", nullptr},
        {"ftp://coach.example.com", nullptr},
        {"https://user:pass@coach.example.com", nullptr},
        {"https://coach.example.com/api", nullptr},
        {"https://coach.example.com?x=1", nullptr},
        {"https://coach.example.com#top", nullptr},
        {"https://coach.example.com:0", nullptr},
        {"https://coach.example.com:65536", nullptr},
        {"https://coach.example.com:", nullptr},
        {"https://", nullptr},
        {"https://bad_host", nullptr},
        {"coach.example.com", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto parsed = ServiceAddress::parse(c.text);
        if (c.origin) {
            ASSERT_TRUE(std::holds_alternative<ServiceAddress>(parsed))
                << c.text << ": " << std::get<std::string>(parsed);
            EXPECT_EQ(std::get<ServiceAddress>(parsed).origin(), c.origin) << c.text;
        } else {
            EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        }
    }
}

TEST(ServiceAddress, BuildsEndpointsAndTheRoomAndKnowsThePlaceholder)
{
    auto address = std::get<ServiceAddress>(ServiceAddress::parse("https://coach.example.com/"));
    EXPECT_EQ(address.endpoint("client/sync"), "https://coach.example.com/api/vorka/client/sync");
    EXPECT_EQ(address.room("abc"), "https://coach.example.com/vorka#token=abc");
    EXPECT_FALSE(address.isPlaceholder());
    EXPECT_TRUE(
        std::get<ServiceAddress>(ServiceAddress::parse("https://coach.clanktide.invalid")).isPlaceholder());
    EXPECT_FALSE(
        std::get<ServiceAddress>(ServiceAddress::parse("https://invalid.example.com")).isPlaceholder());
}

TEST(RequestCheck, RefusesHeadersThatWouldSplitAndOversizedBodies)
{
    using platform::net::HttpRequest;
    namespace check = platform::net::request_check;
    const struct {
        std::string name, value;
        bool refused;
    } cases[] = {
        {"Authorization", "Bearer abc", false},
        {"X-Tab", "a\tb", false},
        {"X-Injected", "a\r\nX-Second: b", true},
        {"X-Line", "a\nb", true},
        {"X-Nul", std::string("a\0b", 3), true},
        {"X-Del", "a\x7f", true},
        {"Bad Name", "x", true},
        {"Bad:Name", "x", true},
        {"", "x", true},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.headers = {{c.name, c.value}};
        EXPECT_EQ(check::check(request).has_value(), c.refused) << c.name;
    }
    HttpRequest big;
    big.body.assign(check::maxRequestBody + 1, 'x');
    EXPECT_TRUE(check::check(big).has_value());
    big.body.pop_back();
    EXPECT_FALSE(check::check(big).has_value());
}
