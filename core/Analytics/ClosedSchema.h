#pragma once

#include "core/Analytics/BaseSchema.h"

namespace ZBAnalytics::Analytics {

// A one-shot record: delivered once, when it is added.
class ClosedSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;
};

}  // namespace ZBAnalytics::Analytics
