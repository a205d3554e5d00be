#pragma once

#include "core/Services/IGDPR.h"
#include "platform/engine/Ref.h"
#include "services/gdpr/RatingInterface.h"

namespace ZBRating {

class RatePopUp;

// Decides whether the rate prompt may show, once per install: the settings'
// ratingsSettings.enabled, at least showAfterXGames plays, no update since
// install, a template, and "RATING_SHOWN" (bucket "BUCKET_RATING") not set.
// Showing sets it and saves at once, so a prompt the process was killed
// under is not asked again. Main thread only.
class RatingsManager final : public ZBCore::Services::IRatingsManager {
public:
    void Initialise(Engine::Ref<IRatingDelegate> myDelegate) { m_delegate = std::move(myDelegate); }

    void TryShowRatingsPopUp() override;

private:
    Engine::Ref<IRatingDelegate> m_delegate;
};

}  // namespace ZBRating
