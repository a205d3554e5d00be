#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Backend {

// Form-encoded query text: "k=v&k2=v2". Both "+" and "%20" decode to a space, so any of the
// usual escaping flavours is accepted.
class QueryString {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Nullopt when an escape is broken ("%zz", a lone "%").
    static std::optional<std::string> Decode(std::string_view text);
    static std::optional<Pairs> Parse(std::string_view query);
    // Percent-escapes everything but unreserved characters (space becomes "%20").
    static std::string Encode(std::string_view text);
};

}  // namespace Backend
