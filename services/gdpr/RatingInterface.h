#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"

namespace ZBRating {

// What the rate prompt asks of the scene: the prompt's template.
class IRatingDelegate {
public:
    virtual ~IRatingDelegate() = default;
    virtual Engine::TemplateRef GetRatingPrefabObject() const = 0;
};

// Editor-set interface object of the rate prompt.
class RatingInterface : public Engine::Component, public IRatingDelegate {
public:
    static constexpr const char* TYPE_NAME = "ZBRating.RatingInterface";
    static void RegisterType();

    Engine::TemplateRef GetRatingPrefabObject() const override { return m_prefabRatingPopUp; }

    Engine::TemplateRef m_prefabRatingPopUp;
};

}  // namespace ZBRating
