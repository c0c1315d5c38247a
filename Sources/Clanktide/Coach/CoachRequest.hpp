#pragma once

#include "Clanktide/Coach/CoachError.hpp"
#include "Platform/Net/HttpTransport.hpp"
#include "Platform/Net/ServiceAddress.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace clanktide {

// One exchange with the coach service: a POST of a JSON object with a bearer credential, the
// reply object back, or the error the link's alert shows.
namespace CoachRequest {

using Result = std::variant<nlohmann::json, CoachError>;

inline constexpr double deadline = 9;

// What was wrong with a reply body that was read as `{}`.
enum class BodyFault { none, notJSON };

struct Reply {
    nlohmann::json object = nlohmann::json::object();
    BodyFault fault = BodyFault::none;
};

platform::net::HttpRequest build(const platform::net::ServiceAddress& address, const std::string& path,
                                 std::string body, const std::string& credential, double seconds = deadline);
// The body of an `application/json` reply when it is an object, else `{}` with its fault.
Reply parse(const platform::net::HttpResponse& response);
Result result(const platform::net::HttpResult& outcome);
// The alert's text for a transport failure.
std::string domain(platform::net::NetErrorKind kind);

// Sends it; `done` runs on a later main-loop turn, except for a body that cannot be serialised,
// which fails at once ("Telemetry not serialisable") with no exchange.
[[nodiscard]] platform::net::RequestToken send(platform::net::HttpTransport& transport,
                                               const platform::net::ServiceAddress& address,
                                               const std::string& path, const nlohmann::json& body,
                                               const std::string& credential,
                                               std::function<void(Result)> done, double seconds = deadline);

} // namespace CoachRequest

// Reply fields read by exact JSON type: a missing key or another type reads as nothing.
namespace CoachReply {
const nlohmann::json* object(const nlohmann::json& reply, const char* key);
std::optional<std::string> text(const nlohmann::json& reply, const char* key);
std::optional<double> number(const nlohmann::json& reply, const char* key);
// Only the JSON value true.
bool isTrue(const nlohmann::json& reply, const char* key);
} // namespace CoachReply

} // namespace clanktide
