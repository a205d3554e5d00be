/*
 * Supplies small record classes, and a fixture that isolates tests from each other, for checking
 * how records are filled from and written to tables. Each record lists its pairs of key and field
 * in a static AddMappings, which is handed a KeyMapBuilder for the class; the document records
 * call ServerObjectDocument::AddMappings first, so the document keys come before their own. Key
 * maps, registrations and event subscribers are state of the whole process, so a test that uses
 * these records should derive from ServerObjectTest, which clears them before and after.
 */
#pragma once

// Record classes for the server object model tests, shaped like the system's own families.

#include "platform/device/Log.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectDocument.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerObjectMappings.h"
#include "server/ServerRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ServerTest {

using ZBServer::KeyMapBuilder;
using ZBServer::Requests::ServerObjectBase;
using ZBServer::Requests::ServerObjectDocument;
using ZBServer::Requests::ServerRecord;

// A consent element: three uploadable keys and one that stays on the client.
struct Element : ServerRecord<Element, ServerObjectBase> {
    static void AddMappings(KeyMapBuilder<Element>& map) {
        map.AddMapping("consent_id", &Element::consentID, true);
        map.AddMapping("status", &Element::status, true);
        map.AddMapping("device_time", &Element::deviceTime, true);
        map.AddMapping("note", &Element::note);
    }
    std::optional<std::string> consentID;
    std::optional<std::string> status;
    std::int64_t deviceTime = 0;
    std::optional<std::string> note;
};

// A bank: the document keys plus one map. Its keys are declared by a template so that a
// subclass can reuse them.
struct Bank : ServerRecord<Bank, ServerObjectDocument> {
    // D is the class whose map is being built. When GoldBank passes its own builder, D is
    // GoldBank, and &Bank::balances still fits because a pointer to a base member converts to one
    // of the derived class.
    template <class D>
    static void AddMappings(KeyMapBuilder<D>& map) {
        // Counts each run of this declaration, the ones made for GoldBank included, because the
        // counter belongs to Bank and not to the template instance. A test can thereby see whether
        // a key map was built again.
        ++s_declarations;
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("balances", &Bank::balances);
    }
    std::map<std::string, std::int32_t> balances;
    static inline int s_declarations = 0;
};

struct GoldBank : ServerRecord<GoldBank, Bank> {
    static void AddMappings(KeyMapBuilder<GoldBank>& map) {
        Bank::AddMappings(map);
        map.AddMapping("gold", &GoldBank::gold);
    }
    std::int32_t gold = 0;
};

struct Currency : ServerRecord<Currency, ServerObjectDocument> {
    static void AddMappings(KeyMapBuilder<Currency>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("code", &Currency::code);
    }
    std::optional<std::string> code;
};

// One field of every scalar kind.
struct Scalars : ServerRecord<Scalars, ServerObjectDocument> {
    static void AddMappings(KeyMapBuilder<Scalars>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("int_value", &Scalars::intValue);
        map.AddMapping("long_value", &Scalars::longValue);
        map.AddMapping("float_value", &Scalars::floatValue);
        map.AddMapping("text_value", &Scalars::textValue);
        map.AddMapping("plain_text", &Scalars::plainText);
        map.AddMapping("bool_value", &Scalars::boolValue);
        map.AddMapping("raw_table", &Scalars::rawTable);
    }
    // Starts at -7, not 0, so a test can tell a field that was left alone from one that was set to
    // 0. The other numbers and the "unset" texts serve the same way.
    std::int32_t intValue = -7;
    std::int64_t longValue = -7;
    float floatValue = -7.0f;
    std::optional<std::string> textValue = "unset";
    std::string plainText = "unset";
    bool boolValue = false;
    std::optional<JsonTable> rawTable;
};

// Every container kind.
struct Rich : ServerRecord<Rich, ServerObjectDocument> {
    static void AddMappings(KeyMapBuilder<Rich>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("element", &Rich::element);
        map.AddMapping("elements", &Rich::elements);
        map.AddMapping("numbers", &Rich::numbers);
        map.AddMapping("grid", &Rich::grid);
        map.AddMapping("by_name", &Rich::byName);
        map.AddMapping("nested_counts", &Rich::nestedCounts);
        map.AddMapping("tags", &Rich::tags);
        map.AddMapping("labels", &Rich::labels);
    }
    std::unique_ptr<Element> element;
    std::optional<std::vector<std::unique_ptr<Element>>> elements;
    std::optional<std::vector<std::int32_t>> numbers;
    // The type can hold a missing grid, an empty one, and a row that is missing as opposed to
    // empty.
    std::optional<std::vector<std::optional<std::vector<std::int32_t>>>> grid;
    std::map<std::string, std::unique_ptr<Element>> byName;
    std::map<std::string, std::map<std::string, std::int32_t>> nestedCounts;
    std::map<std::string, std::vector<std::string>> tags;
    std::vector<std::string> labels;
};

// Declares "value" twice; the first binding must win.
struct Twice : ServerRecord<Twice, ServerObjectBase> {
    static void AddMappings(KeyMapBuilder<Twice>& map) {
        map.AddMapping("value", &Twice::first);
        map.AddMapping("value", &Twice::second);
    }
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// Never lets the cache replace it.
struct Pinned : ServerRecord<Pinned, ServerObjectDocument> {
    static void AddMappings(KeyMapBuilder<Pinned>& map) { ServerObjectDocument::AddMappings(map); }
    bool DisableOverwriteCache() const override { return true; }
};

// Every test starts from a process-like state: no key maps, no registrations, no subscribers.
class ServerObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    // The counter is cleared together with the key maps: once these are gone the next use of Bank
    // declares its keys again, and a test expects to count from 0.
    static void ResetAll() {
        ZBServer::ServerObjectMappings::Reset();
        ZBServer::ServerObjectFactory::Reset();
        ZBServer::ServerEvents::Reset();
        Bank::s_declarations = 0;
    }
};

}  // namespace ServerTest
