/*
 * Registers a further group of components with the engine and supplies the toolkit's factory for
 * level data. RegisterPeripheryTypes hands the registering function to the component registry and
 * at once stores the factory in the shared game binding. Types with a RegisterType of their own
 * are registered through it; the rest are registered here directly, with Field calls chained on
 * where members are exposed.
 */
#include "game/PeripheryTypes.h"

#include "game/components/AnimatorHelper.h"
#include "game/components/ClothingFix.h"
#include "game/components/NavMeshAgentDebug.h"
#include "game/components/PublishButton.h"
#include "game/components/SceneComponents.h"
#include "game/devtools/DebugComponents.h"
#include "game/levels/LevelDataLocal.h"
#include "game/levels/LevelDataManager.h"
#include "game/levels/LevelDataRovik.h"
#include "game/tools/CPIAnimationPlayer.h"
#include "game/tools/CPICompletedEvent.h"
#include "game/tools/CPIScreens.h"
#include "game/tools/EditorData.h"
#include "game/tools/InfinityControls.h"
#include "game/ui/FrameCounterWidget.h"
#include "game/ui/OnScreenIndicatorTarget.h"
#include "game/ui/OnScreenIndicators.h"
#include "game/ui/SwipeDetector.h"
#include "game/ui/TextRendererText.h"
#include "game/ui/TimeStopper.h"
#include "game/ui/UIFollowWorldSpaceObject.h"
#include "game/ui/UITextLookup.h"
#include "game/ui/UITextSave.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/ComponentRegistry.h"

namespace {

void RegisterNow() {
    LevelDataLocal::RegisterType();
    LevelDataManager::RegisterType();
    using Engine::ComponentRegistry;
    OnScreenIndicators::RegisterType();
    ComponentRegistry::Register<OnScreenIndicatorTarget>(OnScreenIndicatorTarget::TYPE_NAME);
    UIFollowWorldSpaceObject::RegisterType();
    ScreenSpaceText::RegisterType();
    WorldSpaceText::RegisterType();
    UITextLookup::RegisterType();
    // Each Field call pairs the name used in a packaged file with the member it fills. The member
    // can be renamed as long as the string stays; changing the string cuts existing files off from
    // the value. The member must also be accessible from outside the class, since its address is
    // taken here.
    ComponentRegistry::Register<UITextSave>(UITextSave::TYPE_NAME)
        .Field("originalText", &UITextSave::originalText);
    ComponentRegistry::Register<FrameCounterWidget>(FrameCounterWidget::TYPE_NAME);
    SwipeDetector::RegisterType();
    ComponentRegistry::Register<TimeStopper>(TimeStopper::TYPE_NAME);
    AnimatorHelper::RegisterType();
    ClothingFix::RegisterType();
    ComponentRegistry::Register<NavMeshAgentDebug>(NavMeshAgentDebug::TYPE_NAME)
        .Field("m_pathColour", &NavMeshAgentDebug::m_pathColour)
        .Field("m_targetPoscolor", &NavMeshAgentDebug::m_targetPoscolor)
        .Field("m_showEndPos", &NavMeshAgentDebug::m_showEndPos);
    ComponentRegistry::Register<AudioAutoButton>(AudioAutoButton::TYPE_NAME);
    EventPropagator::RegisterType();
    ExecuteOnTriggerExit::RegisterType();
    ResetPosition::RegisterType();
    ComponentRegistry::Register<RotateFlareHolder>(RotateFlareHolder::TYPE_NAME);
    FlickerLight::RegisterType();
    RewardAdOfferedTrigger::RegisterType();
    PublishButton::RegisterType();
    CPICompletedEvent::RegisterType();
    CPIAnimationPlayer::RegisterType();
    CPICanvas::RegisterType();
    CPIFTUE::RegisterType();
    CPILevelCompleteScreen::RegisterType();
    ComponentRegistry::Register<DebugGameplayResetter>(DebugGameplayResetter::TYPE_NAME);
    DebugSplinePosition::RegisterType();
    InfinityControls::RegisterType();
    PrefabPainter::RegisterType();
    ComponentRegistry::Register<AutomatedLightingHelper>(AutomatedLightingHelper::TYPE_NAME);
    ComponentRegistry::Register<CrashlyticsTester>(CrashlyticsTester::TYPE_NAME);
}

}  // namespace

void RegisterPeripheryTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    // Each call makes a new LevelDataRovik and hands its ownership to the caller. The lambda
    // captures nothing, so storing it keeps no other object in use.
    ZBGameplay::GameBinding::Get().makeLevelData = [] {
        // The outer conversion makes the interface pointer the lambda's return type; otherwise it
        // would be deduced as a unique_ptr to LevelDataRovik.
        return std::unique_ptr<ZBGameplay::ILevelData>(std::make_unique<LevelDataRovik>());
    };
}
