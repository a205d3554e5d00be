#pragma once

#include "platform/engine/Component.h"

namespace ZBRating {

// Editor-set interface object of the rate prompt.
class RatingInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBRating.RatingInterface";
    static void RegisterType();
};

}  // namespace ZBRating
