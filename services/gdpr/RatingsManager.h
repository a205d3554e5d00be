#pragma once

#include "core/Services/IGDPR.h"
#include "platform/engine/Ref.h"
#include "services/gdpr/RatingInterface.h"

namespace ZBRating {

// The rate-the-game prompt. Its rules read settings sections that are not
// there yet, so it never shows.
class RatingsManager final : public ZBCore::Services::IRatingsManager {
public:
    void TryShowRatingsPopUp() override {}

    Engine::Ref<RatingInterface> m_delegate;
};

}  // namespace ZBRating
