#pragma once

#include "core/json/JsonValue.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ZBServer {

namespace Requests {
class ServerObjectBase;
}

// What a record field holds, as the parser and writer tell fields apart.
enum class FieldKind : std::uint8_t {
    RECORD,  // a nested record (derives from ServerObjectBase)
    MAP,     // text -> value
    ARRAY,   // list of elements
    TEXT,
    BOOL,
    INT,    // 32-bit
    LONG,   // 64-bit
    FLOAT,  // 32-bit
    TABLE,  // a raw JSON table kept as it came
};

const char* ToString(FieldKind kind);

// Read and write access to one field of a record class, with the field's kind and, for maps and
// arrays, the kinds of its elements from the outside in ({ARRAY, INT} for an array of int
// arrays). One binding per declared key, shared by every record of the class.
class FieldBinding {
public:
    FieldBinding(FieldKind kind, std::vector<FieldKind> elementKinds)
        : m_kind(kind), m_elementKinds(std::move(elementKinds)) {}
    virtual ~FieldBinding() = default;
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;

    FieldKind Kind() const { return m_kind; }
    const std::vector<FieldKind>& ElementKinds() const { return m_elementKinds; }

    // Applies a non-null JSON value to the field of `record`; a value that does not fit leaves
    // the field as it was. `key` is only for log lines.
    virtual void Parse(Requests::ServerObjectBase& record, const JsonValue& value,
                       bool initEmptyArrays, std::string_view key) const = 0;
    // The field written back as JSON.
    virtual JsonValue Write(Requests::ServerObjectBase& record,
                            bool onlyUploadableFields) const = 0;

private:
    FieldKind m_kind;
    std::vector<FieldKind> m_elementKinds;
};

}  // namespace ZBServer
