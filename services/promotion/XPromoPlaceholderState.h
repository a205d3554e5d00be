#pragma once

#include "services/promotion/XPromoState.h"

namespace ZBXPromo::UI {

// The stage the display driver makes while the page, image and video stages are not
// built: it draws nothing and ends as skipped when its duration runs out, or at once when
// it has none.
class XPromoPlaceholderState final : public XPromoState {
public:
    using XPromoState::XPromoState;

    void OnStart() override {
        XPromoState::OnStart();
        if (duration() > 0)
            CreateDurationCounter();
        else
            OnSkipped();
    }
};

}  // namespace ZBXPromo::UI
