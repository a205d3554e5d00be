#pragma once

#include <memory>
#include <string_view>

// Base of the JSON data records the project's build and desktop tools read;
// the game reads none at run time.
class ServerData {
public:
    virtual ~ServerData() = default;
    // A new record of the class from JSON text; one with the defaults when
    // the text is not a JSON object.
    virtual std::unique_ptr<ServerData> CreateFromJSON(std::string_view json) const;
};
