/*
 * Turns a JSON body into one HTTP exchange and its outcome into either a reply object or an error
 * ready to show. Here send serialises the body, build wraps it in a request, and when the
 * transport answers, result uses parse for a response and domain for a transport failure. The
 * CoachReply readers then pick single fields out of the object. Nothing is kept between calls, so
 * whoever calls send must hold the returned token for as long as the answer is wanted.
 */
#include "Clanktide/Coach/CoachRequest.hpp"

#include "Clanktide/Coach/CoachJSON.hpp"

#include <algorithm>
#include <cctype>

namespace clanktide {

using nlohmann::json;
using namespace platform::net;

namespace CoachRequest {

namespace {

constexpr const char* unavailable = "Connection unavailable";
constexpr std::size_t maxErrorText = 200;

// Parameters, blanks and letter case are ignored, so "Application/JSON; charset=utf-8" passes.
// With no semicolon, find gives npos and the whole text is compared.
bool isJSONType(std::string_view contentType)
{
    std::string media(contentType.substr(0, contentType.find(';')));
    media.erase(std::remove_if(media.begin(), media.end(), [](unsigned char c) { return std::isspace(c); }),
                media.end());
    std::transform(media.begin(), media.end(), media.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return media == "application/json";
}

// The service's own words, without control characters and at most 200 characters long.
std::string cleaned(std::string_view text)
{
    std::string out;
    // The cut comes before the filter, so control characters count towards the limit and the
    // result may be shorter. Bytes from 0x80 up are kept, which leaves multi-byte UTF-8 intact.
    for (unsigned char c : coach_json::prefixOfScalars(text, maxErrorText))
        if (c >= 0x20 && c != 0x7f) out.push_back(char(c));
    return out;
}

} // namespace

HttpRequest build(const ServiceAddress& address, const std::string& path, std::string body,
                  const std::string& credential, double seconds)
{
    HttpRequest request;
    request.url = address.endpoint(path);
    request.method = "POST";
    request.headers = {{"Authorization", "Bearer " + credential}, {"Content-Type", "application/json"}};
    request.body = std::move(body);
    request.deadline = seconds;
    return request;
}

Reply parse(const HttpResponse& response)
{
    if (!isJSONType(response.contentType)) return {json::object(), BodyFault::notJSON};
    if (auto object = coach_json::parseReply(response.body)) return {std::move(*object), BodyFault::none};
    return {json::object(), BodyFault::notJSON};
}

std::string domain(NetErrorKind kind)
{
    switch (kind) {
    case NetErrorKind::hostNotFound:
        return "Coach service not found";
    case NetErrorKind::connectionRefused:
        return "Connection refused";
    case NetErrorKind::connectionClosed:
        return "Connection closed";
    case NetErrorKind::timedOut:
        return "Timed out";
    case NetErrorKind::tlsFailed:
        return "Secure connection failed";
    case NetErrorKind::tooLarge:
        return "Reply too large";
    case NetErrorKind::networkUnavailable:
        return "Network unavailable";
    case NetErrorKind::cleartextRefused:
    case NetErrorKind::invalidRequest:
        return "Request refused";
    // Shares the general text after the switch, which also catches a kind not listed here.
    case NetErrorKind::protocolError:
        break;
    }
    return unavailable;
}

Result result(const HttpResult& outcome)
{
    if (auto* error = std::get_if<NetError>(&outcome)) return CoachError{1, domain(error->kind)};
    const auto& response = std::get<HttpResponse>(outcome);
    Reply reply = parse(response);
    // Only status 200 succeeds. A 200 whose body is not a JSON object still succeeds as an empty
    // object, so callers must cope with missing fields.
    if (response.status == 200) return std::move(reply.object);
    std::string text;
    if (auto said = CoachReply::text(reply.object, "error")) text = cleaned(*said);
    // The service's "error" text is used when something is left after cleaning; otherwise the
    // general text stands in.
    return CoachError{1, text.empty() ? unavailable : text};
}

RequestToken send(HttpTransport& transport, const ServiceAddress& address, const std::string& path,
                  const json& body, const std::string& credential, std::function<void(Result)> done,
                  double seconds)
{
    auto text = coach_json::compact(body);
    if (!text) {
        // Runs inside this call, before the caller has received a token.
        done(CoachError{1, "Telemetry not serialisable"});
        return {};
    }
    return transport.send(build(address, path, std::move(*text), credential, seconds),
                          [done = std::move(done)](HttpResult outcome) { done(result(outcome)); });
}

} // namespace CoachRequest

namespace CoachReply {

// The pointer refers into reply and is valid only while reply lives unchanged.
const json* object(const json& reply, const char* key)
{
    auto it = reply.find(key);
    return it != reply.end() && it->is_object() ? &*it : nullptr;
}

std::optional<std::string> text(const json& reply, const char* key)
{
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<double> number(const json& reply, const char* key)
{
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// A number 1 or a string "true" reads as false.
bool isTrue(const json& reply, const char* key)
{
    auto it = reply.find(key);
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

} // namespace CoachReply

} // namespace clanktide
