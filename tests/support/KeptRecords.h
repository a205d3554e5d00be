#pragma once

#include "core/Services/IAnalytics.h"

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace TestSupport {

// Analytics manager whose open events are made fresh on every ask and kept nowhere; closing
// one does nothing.
class FreshOpenEvents : public ZBCore::Services::IAnalyticsManager {
public:
    OpenSchemaPtr GetOpenOrJoinEvent(std::type_index, const OpenSchemaFactory& make) override {
        return make();
    }
    OpenSchemaPtr GetOpenOrJoinEventWithKey(std::type_index, int,
                                            const OpenSchemaFactory& make) override {
        return make();
    }
    void CloseOpenEvent(std::type_index) override {}
    void CloseOpenEventWithKey(std::type_index, int) override {}
};

// Keeps the closed records it is given, in order; everything else is nothing.
class KeptRecords : public FreshOpenEvents {
public:
    void Initialize() override {}
    void AppSuspendHasBegun(bool) override {}
    void DoOnApplicationPause(bool) override {}
    void FlushSession() override {}
    void AddInstantEvent(ClosedSchemaPtr schema) override { records.push_back(std::move(schema)); }
    void AddOpenEvent(OpenSchemaPtr) override {}
    int AddOpenEventWithKey(OpenSchemaPtr) override { return 0; }

    // The kept records of one schema type, in order.
    template <class Schema>
    std::vector<std::shared_ptr<Schema>> Of() const {
        std::vector<std::shared_ptr<Schema>> found;
        for (const auto& record : records) {
            if (auto typed = std::dynamic_pointer_cast<Schema>(record)) found.push_back(typed);
        }
        return found;
    }

    std::vector<ClosedSchemaPtr> records;
};

}  // namespace TestSupport
