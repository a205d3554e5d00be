// The gameplay layer's types, registered in one place: the registry's header
// stays out of the component files.
#include "gameplay/common/GameplayTypes.h"

#include "core/ServiceFactories.h"
#include "gameplay/common/Analytics.h"
#include "gameplay/common/CameraAutoFit.h"
#include "gameplay/widgets/CoinWidget.h"
#include "gameplay/rewards/CosmeticButton.h"
#include "gameplay/rewards/CosmeticData.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/common/ExecuteOnTrigger.h"
#include "gameplay/economy/Experience.h"
#include "gameplay/economy/ExperienceManager.h"
#include "gameplay/economy/ExperienceWidget.h"
#include "gameplay/flow/FakeSplashScreen.h"
#include "gameplay/flock/FlockAgent.h"
#include "gameplay/flock/FlockManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/ghosts/GhostManager.h"
#include "gameplay/ghosts/GhostPlayer.h"
#include "gameplay/flow/InterstitialManager.h"
#include "gameplay/flow/LevelOrderManager.h"
#include "gameplay/economy/OfflineEarningsPopUp.h"
#include "gameplay/controls/OffsetControl.h"
#include "gameplay/motion/Pattern.h"
#include "gameplay/motion/PatternDrawer.h"
#include "gameplay/motion/PatternMovement.h"
#include "gameplay/rewards/PopUpCosmeticUnlock.h"
#include "gameplay/rewards/PopUpPrizeBox.h"
#include "gameplay/rewards/PopUpProgressReward.h"
#include "gameplay/flow/PopupClearInterstitial.h"
#include "gameplay/rewards/PrizeBoxCell.h"
#include "gameplay/rewards/PrizeBoxKeyCell.h"
#include "gameplay/rewards/PrizeManager.h"
#include "gameplay/rewards/ProgressRewardItem.h"
#include "gameplay/economy/RankedPlayer.h"
#include "gameplay/economy/Ranking.h"
#include "gameplay/economy/RankingCell.h"
#include "gameplay/economy/RankingWidget.h"
#include "gameplay/economy/RealTimeRankingWidget.h"
#include "gameplay/economy/ResourcesManager.h"
#include "gameplay/economy/ResourcesWidget.h"
#include "gameplay/flow/SceneHandler.h"
#include "gameplay/flow/SceneListData.h"
#include "gameplay/flow/SceneRoot.h"
#include "gameplay/economy/ScoreManager.h"
#include "gameplay/economy/ScoreWidget.h"
#include "gameplay/economy/SimpleBank.h"
#include "gameplay/widgets/SimplePaletteManager.h"
#include "gameplay/common/SmallComponents.h"
#include "gameplay/widgets/SoundToggleWidget.h"
#include "gameplay/motion/RoadMesh.h"
#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineDrawer.h"
#include "gameplay/motion/SplinePlacer.h"
#include "gameplay/widgets/TextWriter.h"
#include "gameplay/widgets/TimerWidget.h"
#include "gameplay/controls/TouchArea.h"
#include "gameplay/flow/TryShowAmbientAd.h"
#include "gameplay/economy/UpgradeButton.h"
#include "gameplay/economy/UpgradeManager.h"
#include "gameplay/flock/VelocityBody.h"
#include "gameplay/controls/VirtualJoystick.h"
#include "platform/engine/AnimationCurveCodec.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/RenderFieldCodecs.h"
#include "platform/ui/UIFieldCodecs.h"

// The names files give the values of the enumerations below.
template <>
struct Engine::EnumNames<ZBGameplay::FlockAgent::FollowMode> {
    using E = ZBGameplay::FlockAgent::FollowMode;
    // The specialisations have to stand ahead of the Register calls below: C++ requires an
    // explicit specialisation to be declared before a use that would instantiate the template. A
    // row pairs the text in a file with its enumerator, so the pairing rests on the name and not
    // on the enumerator's position. Reordering the enum leaves files as they are; changing a
    // string does not.
    static constexpr EnumName<E> NAMES[] = {
        {"NORMAL", E::NORMAL}, {"DONT_MOVE_TOWARDS_LEADER", E::DONT_MOVE_TOWARDS_LEADER}};
};

// The qualified name Engine::EnumNames lets the specialisation stand here at global scope, which
// encloses namespace Engine, without reopening that namespace.
template <>
struct Engine::EnumNames<ZBGameplay::OrderType> {
    using E = ZBGameplay::OrderType;
    // Two of the names are easily mixed up: LEVELS_WITH_STAGES has the plural, while
    // LEVELS_WITH_STAGE_WITH_CHUNKS has the singular in the middle. The strings follow the
    // enumerators letter by letter, and a file has to do the same.
    static constexpr EnumName<E> NAMES[] = {
        {"LEVELS", E::LEVELS},
        {"LEVELS_WITH_STAGES", E::LEVELS_WITH_STAGES},
        {"LEVELS_WITH_CHUNKS", E::LEVELS_WITH_CHUNKS},
        {"LEVELS_WITH_STAGE_WITH_CHUNKS", E::LEVELS_WITH_STAGE_WITH_CHUNKS}};
};

// TYPE here is PatternMovement's own enum. ScoreWidget has a TYPE as well, with a table further
// down; the specialisations are keyed by the C++ type, so the two sets of names do not mix.
template <>
struct Engine::EnumNames<ZBGameplay::PatternMovement::TYPE> {
    using E = ZBGameplay::PatternMovement::TYPE;
    static constexpr EnumName<E> NAMES[] = {{"DELAY", E::DELAY},
                                            {"ROTATION", E::ROTATION},
                                            {"SCALE", E::SCALE},
                                            {"POSITION", E::POSITION},
                                            {"SPLINE", E::SPLINE}};
};

// PatternMovement and SplinePlacer both declare a DirectionVector. C++ treats them as unrelated
// types even with the same six names, so both need a table, and a direction added to one enum has
// to be added to that enum's own table.
template <>
struct Engine::EnumNames<ZBGameplay::PatternMovement::DirectionVector> {
    using E = ZBGameplay::PatternMovement::DirectionVector;
    static constexpr EnumName<E> NAMES[] = {{"UP", E::UP},           {"DOWN", E::DOWN},
                                            {"FORWARD", E::FORWARD}, {"BACKWARD", E::BACKWARD},
                                            {"LEFT", E::LEFT},       {"RIGHT", E::RIGHT}};
};

template <>
struct Engine::EnumNames<ZBGameplay::SplinePlacer::DirectionVector> {
    using E = ZBGameplay::SplinePlacer::DirectionVector;
    static constexpr EnumName<E> NAMES[] = {{"UP", E::UP},           {"DOWN", E::DOWN},
                                            {"FORWARD", E::FORWARD}, {"BACKWARD", E::BACKWARD},
                                            {"LEFT", E::LEFT},       {"RIGHT", E::RIGHT}};
};

template <>
struct Engine::EnumNames<ZBGameplay::Spline::BezierControlPointMode> {
    using E = ZBGameplay::Spline::BezierControlPointMode;
    // These strings are in mixed case because the enumerators are; the other tables here use
    // capitals throughout.
    static constexpr EnumName<E> NAMES[] = {
        {"Free", E::Free}, {"Aligned", E::Aligned}, {"Mirrored", E::Mirrored}};
};

template <>
struct Engine::EnumNames<ZBGameplay::TimerWidget::Format> {
    using E = ZBGameplay::TimerWidget::Format;
    // SECONDS is also the beginning of SECONDS_PLUS_1, so a file has to give the full name to get
    // the latter.
    static constexpr EnumName<E> NAMES[] = {{"MINUTES_SECONDS", E::MINUTES_SECONDS},
                                            {"SECONDS", E::SECONDS},
                                            {"SECONDS_PLUS_1", E::SECONDS_PLUS_1}};
};

// The button registers both an m_type and an m_costType field; the names MONEY and VIDEO are for
// the cost type.
template <>
struct Engine::EnumNames<ZBGameplay::UpgradeButton::CostType> {
    using E = ZBGameplay::UpgradeButton::CostType;
    static constexpr EnumName<E> NAMES[] = {{"MONEY", E::MONEY}, {"VIDEO", E::VIDEO}};
};

template <>
struct Engine::EnumNames<ZBGameplay::ScoreWidget::TYPE> {
    using E = ZBGameplay::ScoreWidget::TYPE;
    // GAMEOVER is a single word without an underscore, unlike the multi-word names in the tables
    // above.
    static constexpr EnumName<E> NAMES[] = {
        {"START", E::START}, {"GAME", E::GAME}, {"GAMEOVER", E::GAMEOVER}};
};

// The enum belongs to ZBHaptics and not to the gameplay layer, yet its table stands here, where
// two widgets register an m_hapticType field. A specialisation is one per type for the whole
// program: another table for HapticType in a different source file, with other rows, would break
// the one-definition rule.
template <>
struct Engine::EnumNames<ZBHaptics::HapticsManager::HapticType> {
    using E = ZBHaptics::HapticsManager::HapticType;
    static constexpr EnumName<E> NAMES[] = {{"SELECTION", E::SELECTION},
                                            {"LIGHT", E::LIGHT},
                                            {"MEDIUM", E::MEDIUM},
                                            {"HEAVY", E::HEAVY},
                                            {"NOTIFICATION", E::NOTIFICATION},
                                            {"SUCCESS", E::SUCCESS},
                                            {"WARNING", E::WARNING},
                                            {"FAIL", E::FAIL}};
};

namespace ZBGameplay {

// The string is the key in the scene file and the pointer names the member that receives the
// value. The compiler checks neither against the other: exchange the pointers of m_kerbWidth and
// m_kerbHeight and, if the two share a type, the code still builds while the two settings trade
// places.
void RoadMesh::RegisterType() {
    // Register returns something Field can be called on, and Field does the same, so the whole
    // description is one chained expression. A member left out of the chain is not offered to
    // files by it.
    Engine::ComponentRegistry::Register<RoadMesh>(TYPE_NAME)
        .Field("m_spline", &RoadMesh::m_spline)
        .Field("m_width", &RoadMesh::m_width)
        .Field("m_sectionSpacing", &RoadMesh::m_sectionSpacing)
        .Field("m_uvLength", &RoadMesh::m_uvLength)
        .Field("m_texture", &RoadMesh::m_texture)
        .Field("m_color", &RoadMesh::m_color)
        .Field("m_sides", &RoadMesh::m_sides)
        .Field("m_kerbWidth", &RoadMesh::m_kerbWidth)
        .Field("m_kerbHeight", &RoadMesh::m_kerbHeight)
        .Field("m_pavementWidth", &RoadMesh::m_pavementWidth)
        .Field("m_kerbColor", &RoadMesh::m_kerbColor)
        .Field("m_pavementColor", &RoadMesh::m_pavementColor);
}

// A static member function can form pointers to private members; the same calls in a free function
// would need those members to be public. The control point modes go by the names Free, Aligned and
// Mirrored from the table above.
void Spline::RegisterType() {
    Engine::ComponentRegistry::Register<Spline>(TYPE_NAME)
        .Field("m_points", &Spline::m_points)
        .Field("m_modes", &Spline::m_modes)
        .Field("m_loop", &Spline::m_loop)
        .Field("m_distributedEvaluation", &Spline::m_distributedEvaluation)
        .Field("m_isInWorldSpace", &Spline::m_isInWorldSpace)
        .Field("m_showDirection", &Spline::m_showDirection)
        .Field("m_directionColour", &Spline::m_directionColour)
        .Field("m_stepsPerCurve", &Spline::m_stepsPerCurve)
        .Field("m_directionScale", &Spline::m_directionScale)
        .Field("m_renderWhenNotSelected", &Spline::m_renderWhenNotSelected);
}

// Field works from the member's type, so the codec headers for curves and render types are
// included at the top; without them the specialised codecs would not be visible at these calls.
void SplineDrawer::RegisterType() {
    Engine::ComponentRegistry::Register<SplineDrawer>(TYPE_NAME)
        .Field("m_updateInRealtime", &SplineDrawer::m_updateInRealtime)
        .Field("m_spline", &SplineDrawer::m_spline)
        .Field("m_lineRenderPrefab", &SplineDrawer::m_lineRenderPrefab)
        .Field("m_lineMat", &SplineDrawer::m_lineMat)
        .Field("m_lineCurve", &SplineDrawer::m_lineCurve)
        .Field("m_accuracy", &SplineDrawer::m_accuracy);
}

// m_rotationDirection takes a name such as UP or LEFT from SplinePlacer's own direction table, not
// from PatternMovement's, even though the two lists read the same today.
void SplinePlacer::RegisterType() {
    Engine::ComponentRegistry::Register<SplinePlacer>(TYPE_NAME)
        .Field("m_spline", &SplinePlacer::m_spline)
        .Field("m_density", &SplinePlacer::m_density)
        .Field("m_objectToSpawn", &SplinePlacer::m_objectToSpawn)
        .Field("m_faceDirection", &SplinePlacer::m_faceDirection)
        .Field("m_rotationDirection", &SplinePlacer::m_rotationDirection);
}

// m_type and m_rotationDirectionVector are written as names from the two PatternMovement tables
// above. Keys keep the members' capitals, so m_MovementTransform needs its capital M, unlike its
// neighbours.
void PatternMovement::RegisterType() {
    Engine::ComponentRegistry::Register<PatternMovement>(TYPE_NAME)
        .Field("m_type", &PatternMovement::m_type)
        .Field("m_initial", &PatternMovement::m_initial)
        .Field("m_end", &PatternMovement::m_end)
        .Field("m_pingpong", &PatternMovement::m_pingpong)
        .Field("m_reversed", &PatternMovement::m_reversed)
        .Field("m_duration", &PatternMovement::m_duration)
        .Field("m_loops", &PatternMovement::m_loops)
        .Field("m_curve", &PatternMovement::m_curve)
        .Field("m_initialTime", &PatternMovement::m_initialTime)
        .Field("m_timeOffset", &PatternMovement::m_timeOffset)
        .Field("m_playAtStart", &PatternMovement::m_playAtStart)
        .Field("m_spline", &PatternMovement::m_spline)
        .Field("m_rotationDirectionVector", &PatternMovement::m_rotationDirectionVector)
        .Field("m_orientateToSplineDirection", &PatternMovement::m_orientateToSplineDirection)
        .Field("m_directionColour", &PatternMovement::m_directionColour)
        .Field("m_MovementTransform", &PatternMovement::m_MovementTransform);
}

// m_backWards has a capital W, and a file has to spell it so. m_pingpong and m_timeOffset also
// occur in PatternMovement, but a key belongs to the type it is registered under, so a file sets
// them separately for the two.
void Pattern::RegisterType() {
    Engine::ComponentRegistry::Register<Pattern>(TYPE_NAME)
        .Field("m_current", &Pattern::m_current)
        .Field("m_backWards", &Pattern::m_backWards)
        .Field("m_speedMultiplier", &Pattern::m_speedMultiplier)
        .Field("m_timeOffset", &Pattern::m_timeOffset)
        .Field("m_pingpong", &Pattern::m_pingpong)
        .Field("m_playOnStart", &Pattern::m_playOnStart);
}

// ---- progress and economy

void GameProgressManager::RegisterType() {
    // Registers the name with no fields: a scene file can name the component, but there is no
    // setting here for it to fill in. The same holds for SimpleBank and UpgradeManager below, so a
    // new file setting for one of them needs a Field call added to its registration.
    Engine::ComponentRegistry::Register<GameProgressManager>(TYPE_NAME);
}

void SimpleBank::RegisterType() {
    Engine::ComponentRegistry::Register<SimpleBank>(TYPE_NAME);
}

void UpgradeManager::RegisterType() {
    Engine::ComponentRegistry::Register<UpgradeManager>(TYPE_NAME);
}

// Adds Method entries besides the fields. A field is filled when the object is read from its file,
// whereas a method is reached by name when an event set up in a file fires, as in "method":
// "Close". Changing one of the three strings therefore disconnects the files that name it, without
// a compile error.
void OfflineEarningsPopUp::RegisterType() {
    Engine::ComponentRegistry::Register<OfflineEarningsPopUp>(TYPE_NAME)
        .Field("m_amountUI", &OfflineEarningsPopUp::m_amountUI)
        .Field("m_earnedAmountFormat", &OfflineEarningsPopUp::m_earnedAmountFormat)
        .Field("m_symbol", &OfflineEarningsPopUp::m_symbol)
        .Field("m_earningsButtons", &OfflineEarningsPopUp::m_earningsButtons)
        .Method("OnContinueButtonPressed", &OfflineEarningsPopUp::OnContinueButtonPressed)
        .Method("Close", &OfflineEarningsPopUp::Close)
        .Method("OnClosedPopUpPressed", &OfflineEarningsPopUp::OnClosedPopUpPressed);
}

// Several keys share a beginning: m_level and m_levelString, or m_cost, m_costType and
// m_costValueFormat. They are separate entries, so a key cut short in a file can name another
// member. m_costType takes MONEY or VIDEO.
void UpgradeButton::RegisterType() {
    Engine::ComponentRegistry::Register<UpgradeButton>(TYPE_NAME)
        .Field("m_levelString", &UpgradeButton::m_levelString)
        .Field("m_level", &UpgradeButton::m_level)
        .Field("m_cost", &UpgradeButton::m_cost)
        .Field("m_name", &UpgradeButton::m_name)
        .Field("m_button", &UpgradeButton::m_button)
        .Field("m_type", &UpgradeButton::m_type)
        .Field("m_value", &UpgradeButton::m_value)
        .Field("m_FTUEUpgradeArrow", &UpgradeButton::m_FTUEUpgradeArrow)
        .Field("m_uiBlocker", &UpgradeButton::m_uiBlocker)
        .Field("m_uiAnimator", &UpgradeButton::m_uiAnimator)
        .Field("m_onPressVFX", &UpgradeButton::m_onPressVFX)
        .Field("m_costValueFormat", &UpgradeButton::m_costValueFormat)
        .Field("m_costType", &UpgradeButton::m_costType)
        .Method("OnPressed", &UpgradeButton::OnPressed)
        .Method("PlayPressAnim", &UpgradeButton::PlayPressAnim);
}

// ---- resources, experience, score and ranking

void ResourcesManager::RegisterType() {
    Engine::ComponentRegistry::Register<ResourcesManager>(TYPE_NAME);
}

// m_hapticType is written with a name from the HapticType table above, such as LIGHT. The
// interpolation, delay and haptics keys are the same as CoinWidget's, but the two classes are
// registered separately, so a key added to one is not picked up by the other.
void ResourcesWidget::RegisterType() {
    Engine::ComponentRegistry::Register<ResourcesWidget>(TYPE_NAME)
        .Field("m_currentValue", &ResourcesWidget::m_currentValue)
        .Field("m_resource", &ResourcesWidget::m_resource)
        .Field("m_resourceSuffix", &ResourcesWidget::m_resourceSuffix)
        .Field("m_resourcePrefix", &ResourcesWidget::m_resourcePrefix)
        .Field("m_valueInterpSpeed", &ResourcesWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &ResourcesWidget::m_valueDelay)
        .Field("m_hapticsEnabled", &ResourcesWidget::m_hapticsEnabled)
        .Field("m_timeBetweenHaptics", &ResourcesWidget::m_timeBetweenHaptics)
        .Field("m_hapticType", &ResourcesWidget::m_hapticType);
}

// Registers three types in one call, from the inside out: the nested level entry, the data that
// holds levelData, then the component with its m_xpData. Keeping them together means that the one
// AddStaticRegistration line for Experience covers the two data types too.
void Experience::RegisterType() {
    // RegisterData is the form for plain data types, Register the one for components. TYPE_NAME
    // has to be qualified here: on its own it would mean Experience's name, since this is a member
    // of Experience. The keys nextLevelXP and reward carry no m_ prefix because the members have
    // none.
    Engine::ComponentRegistry::RegisterData<ExpData::LevelData>(ExpData::LevelData::TYPE_NAME)
        .Field("nextLevelXP", &ExpData::LevelData::nextLevelXP)
        .Field("reward", &ExpData::LevelData::reward);
    Engine::ComponentRegistry::RegisterData<ExpData>(ExpData::TYPE_NAME)
        .Field("levelData", &ExpData::levelData);
    Engine::ComponentRegistry::Register<Experience>(TYPE_NAME)
        .Field("m_xpData", &Experience::m_xpData)
        .Field("m_accumulativeXP", &Experience::m_accumulativeXP);
}

// m_saveBetweenBoots is the sole key, so other state the manager holds at run time is not taken
// from a scene file through this registration.
void ExperienceManager::RegisterType() {
    Engine::ComponentRegistry::Register<ExperienceManager>(TYPE_NAME).Field(
        "m_saveBetweenBoots", &ExperienceManager::m_saveBetweenBoots);
}

// m_levelText and m_nextLevelText, like m_suffix and m_prefix, are pairs that are easy to swap.
// The strings decide which value goes where, not the place in the chain.
void ExperienceWidget::RegisterType() {
    Engine::ComponentRegistry::Register<ExperienceWidget>(TYPE_NAME)
        .Field("m_levelText", &ExperienceWidget::m_levelText)
        .Field("m_nextLevelText", &ExperienceWidget::m_nextLevelText)
        .Field("m_progressImage", &ExperienceWidget::m_progressImage)
        .Field("m_suffix", &ExperienceWidget::m_suffix)
        .Field("m_prefix", &ExperienceWidget::m_prefix)
        .Field("m_valueInterpSpeed", &ExperienceWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &ExperienceWidget::m_valueDelay)
        .Field("m_stepValue", &ExperienceWidget::m_stepValue);
}

void ScoreManager::RegisterType() {
    Engine::ComponentRegistry::Register<ScoreManager>(TYPE_NAME);
}

// m_where is written as START, GAME or GAMEOVER, from ScoreWidget's own TYPE table. The keys speak
// of both session and daily bests: m_sessionBestScore and m_toDisableOnSessionBest, but
// m_dailyBestTag. A file has to follow that mix as it stands.
void ScoreWidget::RegisterType() {
    Engine::ComponentRegistry::Register<ScoreWidget>(TYPE_NAME)
        .Field("m_where", &ScoreWidget::m_where)
        .Field("m_tallyScore", &ScoreWidget::m_tallyScore)
        .Field("m_score", &ScoreWidget::m_score)
        .Field("m_bestScore", &ScoreWidget::m_bestScore)
        .Field("m_sessionBestScore", &ScoreWidget::m_sessionBestScore)
        .Field("m_suffix", &ScoreWidget::m_suffix)
        .Field("m_tallyBests", &ScoreWidget::m_tallyBests)
        .Field("m_useUpdatedRecords", &ScoreWidget::m_useUpdatedRecords)
        .Field("m_bestTag", &ScoreWidget::m_bestTag)
        .Field("m_dailyBestTag", &ScoreWidget::m_dailyBestTag)
        .Field("m_toDisableOnBest", &ScoreWidget::m_toDisableOnBest)
        .Field("m_toDisableOnSessionBest", &ScoreWidget::m_toDisableOnSessionBest);
}

void Ranking::RegisterType() {
    Engine::ComponentRegistry::Register<Ranking>(TYPE_NAME);
}

// m_points is a key of Spline too. Registration by type keeps the two apart, and they need not
// hold the same kind of value.
void RankedPlayer::RegisterType() {
    Engine::ComponentRegistry::Register<RankedPlayer>(TYPE_NAME)
        .Field("m_points", &RankedPlayer::m_points)
        .Field("m_name", &RankedPlayer::m_name)
        .Field("m_isLocalPlayer", &RankedPlayer::m_isLocalPlayer);
}

// With so many colour keys side by side, a pointer paired with the wrong string is easy to miss,
// since the compiler accepts it wherever the types agree. m_playeBackgroundrColor is the exact
// key: string and member share that spelling, and changing the string alone would leave files with
// the present key unmatched.
void RankingCell::RegisterType() {
    Engine::ComponentRegistry::Register<RankingCell>(TYPE_NAME)
        .Field("m_pointsFormat", &RankingCell::m_pointsFormat)
        .Field("m_useLocalisation", &RankingCell::m_useLocalisation)
        .Field("m_background", &RankingCell::m_background)
        .Field("m_icon", &RankingCell::m_icon)
        .Field("m_nameText", &RankingCell::m_nameText)
        .Field("m_pointsText", &RankingCell::m_pointsText)
        .Field("m_positionText", &RankingCell::m_positionText)
        .Field("m_fontSizeChangePerPosition", &RankingCell::m_fontSizeChangePerPosition)
        .Field("m_colorLocalPlayerDifferent", &RankingCell::m_colorLocalPlayerDifferent)
        .Field("m_otherBackgroundColor", &RankingCell::m_otherBackgroundColor)
        .Field("m_playeBackgroundrColor", &RankingCell::m_playeBackgroundrColor)
        .Field("m_otherTextColor", &RankingCell::m_otherTextColor)
        .Field("m_playerTextColor", &RankingCell::m_playerTextColor)
        .Field("m_colorWinningPositions", &RankingCell::m_colorWinningPositions)
        .Field("m_firstColor", &RankingCell::m_firstColor)
        .Field("m_secondColor", &RankingCell::m_secondColor)
        .Field("m_thirdColor", &RankingCell::m_thirdColor)
        .Field("m_normalColor", &RankingCell::m_normalColor);
}

// The look of a cell is not set here: text formats, colours and font size steps are keys of
// RankingCell.
void RankingWidget::RegisterType() {
    Engine::ComponentRegistry::Register<RankingWidget>(TYPE_NAME)
        .Field("m_cellModel", &RankingWidget::m_cellModel)
        .Field("m_layout", &RankingWidget::m_layout);
}

// UpdateScore is listed beside the two fields so that an event list in a file can call it by name.
// Being public in C++ is not enough for that; the registry has to be given the name.
void RealTimeRankingWidget::RegisterType() {
    Engine::ComponentRegistry::Register<RealTimeRankingWidget>(TYPE_NAME)
        .Field("m_elements", &RealTimeRankingWidget::m_elements)
        .Field("m_extraElement", &RealTimeRankingWidget::m_extraElement)
        .Method("UpdateScore", &RealTimeRankingWidget::UpdateScore);
}

// ---- loading cover, trigger relays and small components

void FakeSplashScreen::RegisterType() {
    // The signal that the level's scene is built is not a key here. It comes from GameBinding's
    // levelGenerated entry, so a file gives the cover its text and canvas group while the game's
    // code supplies the event.
    Engine::ComponentRegistry::Register<FakeSplashScreen>(TYPE_NAME)
        .Field("m_loadingText", &FakeSplashScreen::m_loadingText)
        .Field("m_canvasGroup", &FakeSplashScreen::m_canvasGroup);
}

// m_events is a ColliderEvent, which the codec in ColliderEvent.h reads as a list of persistent
// calls. The code listeners held in the same object are not part of that form: they are added in
// code through events(), and copying the field leaves them with the original.
void ExecuteOnTrigger::RegisterType() {
    Engine::ComponentRegistry::Register<ExecuteOnTrigger>(TYPE_NAME).Field(
        "m_events", &ExecuteOnTrigger::m_events);
}

// The 2D relay uses the same key, so file entries look alike for both relays. The member is a
// Collider2DEvent, and the codec accepts it through the second half of its requires clause, by its
// ContactEvent base for Collider2D.
void ExecuteOnTrigger2D::RegisterType() {
    Engine::ComponentRegistry::Register<ExecuteOnTrigger2D>(TYPE_NAME).Field(
        "m_events", &ExecuteOnTrigger2D::m_events);
}

// There is nothing to configure from a file: the reference aspect is a compile-time constant and
// the viewport is worked out from the screen on the first frame.
void CameraAutoFit::RegisterType() {
    Engine::ComponentRegistry::Register<CameraAutoFit>(TYPE_NAME);
}

// m_onAwake and m_killTime can be set in a file, unlike the three small components below, which
// are registered by name alone.
void KillMePlease::RegisterType() {
    Engine::ComponentRegistry::Register<KillMePlease>(TYPE_NAME)
        .Field("m_onAwake", &KillMePlease::m_onAwake)
        .Field("m_killTime", &KillMePlease::m_killTime);
}

void HideCursor::RegisterType() {
    Engine::ComponentRegistry::Register<HideCursor>(TYPE_NAME);
}

void MatchBoxCollider::RegisterType() {
    Engine::ComponentRegistry::Register<MatchBoxCollider>(TYPE_NAME);
}

void AndroidAdIcon::RegisterType() {
    Engine::ComponentRegistry::Register<AndroidAdIcon>(TYPE_NAME);
}

// ---- widgets

void TextWriter::RegisterType() {
    // FinishMessage and ClearMessage are listed so that an event made in a file, a button press
    // for example, can call them. Their addresses are taken by plain name, so adding an overload
    // of either could make that expression ambiguous and call for a cast.
    Engine::ComponentRegistry::Register<TextWriter>(TYPE_NAME)
        .Field("m_textComp", &TextWriter::m_textComp)
        .Field("m_sound", &TextWriter::m_sound)
        .Field("m_typeSpeed", &TextWriter::m_typeSpeed)
        .Method("FinishMessage", &TextWriter::FinishMessage)
        .Method("ClearMessage", &TextWriter::ClearMessage);
}

void TimerWidget::RegisterType() {
    // TimeAction's TYPE_NAME is given in full, since the plain name inside this function is
    // TimerWidget's, as the component's call below uses it. Registering the data type here keeps
    // it with the widget whose m_timeActions goes with it.
    Engine::ComponentRegistry::RegisterData<TimeAction>(TimeAction::TYPE_NAME)
        .Field("time", &TimeAction::time)
        .Field("action", &TimeAction::action);
    // Five of the timer's operations can be called from a file by these strings. m_displayFormat
    // takes MINUTES_SECONDS, SECONDS or SECONDS_PLUS_1 from the Format table.
    Engine::ComponentRegistry::Register<TimerWidget>(TYPE_NAME)
        .Field("m_display", &TimerWidget::m_display)
        .Field("m_displayFormat", &TimerWidget::m_displayFormat)
        .Field("m_timeActions", &TimerWidget::m_timeActions)
        .Method("StartTimer", &TimerWidget::StartTimer)
        .Method("PauseTimer", &TimerWidget::PauseTimer)
        .Method("ResumeTimer", &TimerWidget::ResumeTimer)
        .Method("Reset", &TimerWidget::Reset)
        .Method("AddTime", &TimerWidget::AddTime);
}

// Prefix and suffix are named after the currency here and after the resource in ResourcesWidget,
// and m_localised has no counterpart there, so settings cannot be copied from one widget's file
// entry to the other's unchanged.
void CoinWidget::RegisterType() {
    Engine::ComponentRegistry::Register<CoinWidget>(TYPE_NAME)
        .Field("m_currentMoney", &CoinWidget::m_currentMoney)
        .Field("m_currencySuffix", &CoinWidget::m_currencySuffix)
        .Field("m_currencyPrefix", &CoinWidget::m_currencyPrefix)
        .Field("m_valueInterpSpeed", &CoinWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &CoinWidget::m_valueDelay)
        .Field("m_hapticsEnabled", &CoinWidget::m_hapticsEnabled)
        .Field("m_timeBetweenHaptics", &CoinWidget::m_timeBetweenHaptics)
        .Field("m_hapticType", &CoinWidget::m_hapticType)
        .Field("m_localised", &CoinWidget::m_localised);
}

// OnMusicTooglePressed, with two o's and one g, is the exact string a file's event has to give; it
// equals the member's name.
void SoundToggleWidget::RegisterType() {
    Engine::ComponentRegistry::Register<SoundToggleWidget>(TYPE_NAME)
        .Field("m_on", &SoundToggleWidget::m_on)
        .Field("m_off", &SoundToggleWidget::m_off)
        .Method("OnMusicTooglePressed", &SoundToggleWidget::OnMusicTooglePressed);
}

void SimplePaletteManager::RegisterType() {
    Engine::ComponentRegistry::Register<SimplePaletteManager>(TYPE_NAME);
}

// ---- ghosts and flocking

void GhostManager::RegisterType() {
    // Ghost settings are split over two components: frame rate and rubber banding are keys of the
    // manager, while the speed modifier and lerp time are keys of GhostPlayer below.
    Engine::ComponentRegistry::Register<GhostManager>(TYPE_NAME)
        .Field("m_frameRate", &GhostManager::m_frameRate)
        .Field("m_useRubberBandingOnPlay", &GhostManager::m_useRubberBandingOnPlay);
}

// The key is m_fixedUpdate in this class and m_useFixedUpdate in VirtualJoystick, so the one
// cannot stand in for the other in a file.
void GhostPlayer::RegisterType() {
    Engine::ComponentRegistry::Register<GhostPlayer>(TYPE_NAME)
        .Field("m_topSpeedModifier", &GhostPlayer::m_topSpeedModifier)
        .Field("m_lerpTime", &GhostPlayer::m_lerpTime)
        .Field("m_fixedUpdate", &GhostPlayer::m_fixedUpdate);
}

// Listing m_velocity lets a file give a body a velocity to begin with, before any code has set
// one.
void VelocityBody::RegisterType() {
    Engine::ComponentRegistry::Register<VelocityBody>(TYPE_NAME).Field("m_velocity",
                                                                       &VelocityBody::m_velocity);
}

// The ranges and weightings are independent keys. This registration does not check that
// m_minAttractionRange lies below m_maxAttractionRange, nor that m_leader is given, so whoever
// writes the file has to keep them consistent.
void FlockManager::RegisterType() {
    Engine::ComponentRegistry::Register<FlockManager>(TYPE_NAME)
        .Field("m_repulsiveRange", &FlockManager::m_repulsiveRange)
        .Field("m_minAttractionRange", &FlockManager::m_minAttractionRange)
        .Field("m_maxAttractionRange", &FlockManager::m_maxAttractionRange)
        .Field("m_repulsionWeighting", &FlockManager::m_repulsionWeighting)
        .Field("m_velocityMatchWeighting", &FlockManager::m_velocityMatchWeighting)
        .Field("m_attractionWeighting", &FlockManager::m_attractionWeighting)
        .Field("m_maxVelocity", &FlockManager::m_maxVelocity)
        .Field("m_leader", &FlockManager::m_leader);
}

// m_followMode takes NORMAL or DONT_MOVE_TOWARDS_LEADER, from the first table in this file.
void FlockAgent::RegisterType() {
    Engine::ComponentRegistry::Register<FlockAgent>(TYPE_NAME)
        .Field("m_canMove", &FlockAgent::m_canMove)
        .Field("m_followMode", &FlockAgent::m_followMode);
}

}  // namespace ZBGameplay

namespace ZBGameplayDeprecated {

// Stands in ZBGameplayDeprecated because a member function has to be defined in a namespace that
// encloses its class; that is why the gameplay namespace is closed above and opened again below.
// The type is registered in the same way as the others, so files can go on naming it and calling
// HandleCleanChunks.
void Chunk::RegisterType() {
    Engine::ComponentRegistry::Register<Chunk>(TYPE_NAME)
        .Field("m_endPoint", &Chunk::m_endPoint)
        .Field("m_endPointForward", &Chunk::m_endPointForward)
        .Field("m_helperLinesOffset", &Chunk::m_helperLinesOffset)
        .Field("m_drawGizmos", &Chunk::m_drawGizmos)
        .Method("HandleCleanChunks", &Chunk::HandleCleanChunks);
}

// RegisterGameplayTypes lies in ZBGameplay, so it has to write out this namespace to reach both of
// its types.
void ScenarioManager::RegisterType() {
    Engine::ComponentRegistry::Register<ScenarioManager>(TYPE_NAME);
}

}  // namespace ZBGameplayDeprecated

namespace ZBGameplay {
// Shares its three keys with SplineDrawer, which adds the spline, the accuracy and the real-time
// switch. A material or curve set for one component does not apply to the other.
void PatternDrawer::RegisterType() {
    Engine::ComponentRegistry::Register<PatternDrawer>(TYPE_NAME)
        .Field("m_lineRenderPrefab", &PatternDrawer::m_lineRenderPrefab)
        .Field("m_lineMat", &PatternDrawer::m_lineMat)
        .Field("m_lineCurve", &PatternDrawer::m_lineCurve);
}

// ---- cosmetics, progress reward and prize box

namespace {

// A free function, where the component registrations are static members. It therefore depends on
// CosmeticData's members being accessible from outside. The unnamed namespace gives it internal
// linkage, so other source files cannot name it; RegisterGameplayTypes below passes its address
// on.
void RegisterCosmeticData() {
    Engine::ComponentRegistry::RegisterData<CosmeticData>(CosmeticData::TYPE_NAME)
        .Field("clientID", &CosmeticData::clientID)
        .Field("localKey", &CosmeticData::localKey)
        .Field("gameObject", &CosmeticData::gameObject)
        .Field("displayImage", &CosmeticData::displayImage)
        .Field("buttonImage", &CosmeticData::buttonImage);
}

}  // namespace

// m_VIPCosmetics keeps its capitals in the key. The properties of a CosmeticData are described by
// RegisterCosmeticData above, so a new property of that type goes there and not in this chain.
void CosmeticManager::RegisterType() {
    Engine::ComponentRegistry::Register<CosmeticManager>(TYPE_NAME)
        .Field("m_subKey", &CosmeticManager::m_subKey)
        .Field("m_cosmetics", &CosmeticManager::m_cosmetics)
        .Field("m_defaultCosmetic", &CosmeticManager::m_defaultCosmetic)
        .Field("m_VIPCosmetics", &CosmeticManager::m_VIPCosmetics);
}

// OnCosmticButtonPressed, with no e between m and t, is the name a button's event has to use. The
// member is spelled the same way; a change to the string has to be made in the files as well.
void CosmeticButton::RegisterType() {
    Engine::ComponentRegistry::Register<CosmeticButton>(TYPE_NAME)
        .Field("m_cosmeticIcon", &CosmeticButton::m_cosmeticIcon)
        .Field("m_cosmeticLabel", &CosmeticButton::m_cosmeticLabel)
        .Field("m_unlockNumDisplay", &CosmeticButton::m_unlockNumDisplay)
        .Field("m_displayNextItem", &CosmeticButton::m_displayNextItem)
        .Method("OnCosmticButtonPressed", &CosmeticButton::OnCosmticButtonPressed);
}

// The item's images, bar and percentage text are keys of this component. The pop-up below has its
// own m_iconImage and an m_progressRewardItem entry, so a setting for the item does not belong in
// the pop-up's keys.
void ProgressRewardItem::RegisterType() {
    Engine::ComponentRegistry::Register<ProgressRewardItem>(TYPE_NAME)
        .Field("m_displayImage", &ProgressRewardItem::m_displayImage)
        .Field("m_fillImageDisplay", &ProgressRewardItem::m_fillImageDisplay)
        .Field("m_fillImageBar", &ProgressRewardItem::m_fillImageBar)
        .Field("m_progressDisplayText", &ProgressRewardItem::m_progressDisplayText)
        .Field("m_uiAnimator", &ProgressRewardItem::m_uiAnimator)
        .Field("m_percentageFormat", &ProgressRewardItem::m_percentageFormat);
}

// The key for the close delay and its pointer are on two lines but form a single Field call. The
// game's progress-reward manager is not among the keys: the pop-up is given it through
// GameBinding's progressReward entry, which the game's code fills in.
void PopUpProgressReward::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpProgressReward>(TYPE_NAME)
        .Field("m_progressRewardItem", &PopUpProgressReward::m_progressRewardItem)
        .Field("m_rewardedVideoButton", &PopUpProgressReward::m_rewardedVideoButton)
        .Field("m_noThanksButton", &PopUpProgressReward::m_noThanksButton)
        .Field("m_rewardAdSuccessCloseDelayInSeconds",
               &PopUpProgressReward::m_rewardAdSuccessCloseDelayInSeconds)
        .Field("m_iconImage", &PopUpProgressReward::m_iconImage)
        .Method("OnRewardVideoClicked", &PopUpProgressReward::OnRewardVideoClicked)
        .Method("OnNoThanksPressed", &PopUpProgressReward::OnNoThanksPressed);
}

void PrizeManager::RegisterType() {
    Engine::ComponentRegistry::Register<PrizeManager>(TYPE_NAME);
}

// m_moreKeys and m_moreKeysAnim are separate entries, so giving one in a file does not set the
// other. The two press handlers are found by their strings, which is how a button in the file is
// tied to them.
void PopUpPrizeBox::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpPrizeBox>(TYPE_NAME)
        .Field("m_cell", &PopUpPrizeBox::m_cell)
        .Field("m_key", &PopUpPrizeBox::m_key)
        .Field("m_cellGrid", &PopUpPrizeBox::m_cellGrid)
        .Field("m_keyGrid", &PopUpPrizeBox::m_keyGrid)
        .Field("m_moreKeys", &PopUpPrizeBox::m_moreKeys)
        .Field("m_moreKeysAnim", &PopUpPrizeBox::m_moreKeysAnim)
        .Field("m_closeButton", &PopUpPrizeBox::m_closeButton)
        .Field("m_bestUnlock", &PopUpPrizeBox::m_bestUnlock)
        .Field("m_bestFallback", &PopUpPrizeBox::m_bestFallback)
        .Method("OnMoreKeysPressed", &PopUpPrizeBox::OnMoreKeysPressed)
        .Method("OnClosePrizePopUpPressed", &PopUpPrizeBox::OnClosePrizePopUpPressed);
}

// The cell's handler is OnPress, without the ending that the pop-up's handlers have, such as
// OnMoreKeysPressed.
void PrizeBoxCell::RegisterType() {
    Engine::ComponentRegistry::Register<PrizeBoxCell>(TYPE_NAME)
        .Field("m_anim", &PrizeBoxCell::m_anim)
        .Field("m_prizeAmount", &PrizeBoxCell::m_prizeAmount)
        .Field("m_prizeImage", &PrizeBoxCell::m_prizeImage)
        .Method("OnPress", &PrizeBoxCell::OnPress);
}

// Registering the two Play methods makes them callable from an event list in a file, in addition
// to calls made in code.
void PrizeBoxKeyCell::RegisterType() {
    Engine::ComponentRegistry::Register<PrizeBoxKeyCell>(TYPE_NAME)
        .Field("m_anim", &PrizeBoxKeyCell::m_anim)
        .Method("PlayLockedAnim", &PrizeBoxKeyCell::PlayLockedAnim)
        .Method("PlayUnlockedAnim", &PrizeBoxKeyCell::PlayUnlockedAnim);
}

// The close handlers differ in name from pop-up to pop-up: OnCloseButtonPressed here,
// OnClosePrizePopUpPressed for the prize box, OnClosePressed for the interstitial one. A file has
// to use the name registered for the component it targets.
void PopUpCosmeticUnlock::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpCosmeticUnlock>(TYPE_NAME)
        .Field("m_displayImage", &PopUpCosmeticUnlock::m_displayImage)
        .Field("m_displayName", &PopUpCosmeticUnlock::m_displayName)
        .Method("OnCloseButtonPressed", &PopUpCosmeticUnlock::OnCloseButtonPressed);
}

// ---- controls, interstitial shortcut, level order and scene handler

void TouchArea::RegisterType() {
    Engine::ComponentRegistry::Register<TouchArea>(TYPE_NAME).Field(
        "m_workInScreenTransition", &TouchArea::m_workInScreenTransition);
}

// DeregisterControllble is the registered spelling, for string and member alike, and
// VirtualJoystick uses the same one. ResetOffset is registered for this control and not for the
// joystick.
void OffsetControl::RegisterType() {
    Engine::ComponentRegistry::Register<OffsetControl>(TYPE_NAME)
        .Field("m_deadZone", &OffsetControl::m_deadZone)
        .Field("m_factor", &OffsetControl::m_factor)
        .Field("m_controllable", &OffsetControl::m_controllable)
        .Method("DeregisterControllble", &OffsetControl::DeregisterControllble)
        .Method("ResetOffset", &OffsetControl::ResetOffset);
}

// m_deadZone, m_factor and m_controllable have the same names as in OffsetControl. They are
// described per class, so their value types and defaults may differ between the two controls.
void VirtualJoystick::RegisterType() {
    Engine::ComponentRegistry::Register<VirtualJoystick>(TYPE_NAME)
        .Field("m_followDistance", &VirtualJoystick::m_followDistance)
        .Field("m_deadZone", &VirtualJoystick::m_deadZone)
        .Field("m_factor", &VirtualJoystick::m_factor)
        .Field("m_canvas", &VirtualJoystick::m_canvas)
        .Field("m_controllable", &VirtualJoystick::m_controllable)
        .Field("m_uiVisuals", &VirtualJoystick::m_uiVisuals)
        .Field("m_useFixedUpdate", &VirtualJoystick::m_useFixedUpdate)
        .Method("DeregisterControllble", &VirtualJoystick::DeregisterControllble);
}

// No keys are needed for an ad request: the manager gets the location and the callback as
// arguments of TryShowAd, as the shortcut installed at the end of this file shows.
void InterstitialManager::RegisterType() {
    Engine::ComponentRegistry::Register<InterstitialManager>(TYPE_NAME);
}

// Has methods but no fields: a file cannot preset a value through this registration, yet its
// buttons can call the three handlers.
void PopupClearInterstitial::RegisterType() {
    Engine::ComponentRegistry::Register<PopupClearInterstitial>(TYPE_NAME)
        .Method("OnClosePressed", &PopupClearInterstitial::OnClosePressed)
        .Method("Close", &PopupClearInterstitial::Close)
        .Method("OnClosedPopUpPressed", &PopupClearInterstitial::OnClosedPopUpPressed);
}

void TryShowAmbientAd::RegisterType() {
    Engine::ComponentRegistry::Register<TryShowAmbientAd>(TYPE_NAME).Field(
        "m_parent", &TryShowAmbientAd::m_parent);
}

// m_order takes one of the four OrderType names. The levels themselves are not a key here; their
// source is made by GameBinding's makeLevelData entry, which the game's code fills in.
void LevelOrderManager::RegisterType() {
    Engine::ComponentRegistry::Register<LevelOrderManager>(TYPE_NAME).Field(
        "m_order", &LevelOrderManager::m_order);
}

// The start and end positions of a scene are keys of SceneRoot below; the handler has just an
// offset and a switch.
void SceneHandler::RegisterType() {
    Engine::ComponentRegistry::Register<SceneHandler>(TYPE_NAME)
        .Field("m_sceneStartOffset", &SceneHandler::m_sceneStartOffset)
        .Field("m_useOrientation", &SceneHandler::m_useOrientation);
}

// m_endPointForward is also a key of Chunk, but Chunk has m_endPoint where this type has
// m_endPosition, so one type's entries cannot be copied to the other unchanged.
void SceneRoot::RegisterType() {
    Engine::ComponentRegistry::Register<SceneRoot>(TYPE_NAME)
        .Field("m_endPosition", &SceneRoot::m_endPosition)
        .Field("m_startPosition", &SceneRoot::m_startPosition)
        .Field("m_endPointForward", &SceneRoot::m_endPointForward);
}

// Registers the plain data behind the scene lists, from the smallest parts up: a reference, the
// nested entries, then the types that enclose them. A free function has no class scope to find
// TYPE_NAME in, hence the qualified constants. It is passed to the registry as one step that
// covers seven types.
void RegisterSceneListTypes() {
    using Engine::ComponentRegistry;
    // m_name keeps its m_ prefix because the member has it; the remaining keys in this function
    // have none.
    ComponentRegistry::RegisterData<SceneReference>(SceneReference::TYPE_NAME)
        .Field("m_name", &SceneReference::m_name);
    // LevelDifficulty is nested in StageDifficultyData, and the outer type has a TYPE_NAME of its
    // own. Using that one here would register the entry under the outer type's name.
    ComponentRegistry::RegisterData<StageDifficultyData::LevelDifficulty>(
        StageDifficultyData::LevelDifficulty::TYPE_NAME)
        .Field("difficulties", &StageDifficultyData::LevelDifficulty::difficulties);
    ComponentRegistry::RegisterData<StageDifficultyData>(StageDifficultyData::TYPE_NAME)
        .Field("difficultyList", &StageDifficultyData::difficultyList)
        .Field("levels", &StageDifficultyData::levels);
    // Both list types nest a SceneData. This one has a single scene, the one in MultiSceneListData
    // a clientId and scenes. They are different C++ types, so both need a registration.
    ComponentRegistry::RegisterData<SimpleSceneListData::SceneData>(
        SimpleSceneListData::SceneData::TYPE_NAME)
        .Field("scene", &SimpleSceneListData::SceneData::scene);
    ComponentRegistry::RegisterData<SimpleSceneListData>(SimpleSceneListData::TYPE_NAME)
        .Field("startScene", &SimpleSceneListData::startScene)
        .Field("finalScene", &SimpleSceneListData::finalScene)
        .Field("levels", &SimpleSceneListData::levels);
    // clientId ends in a lower-case d, while the key of CosmeticData is clientID; the two
    // spellings are not interchangeable.
    ComponentRegistry::RegisterData<MultiSceneListData::SceneData>(
        MultiSceneListData::SceneData::TYPE_NAME)
        .Field("clientId", &MultiSceneListData::SceneData::clientId)
        .Field("scenes", &MultiSceneListData::SceneData::scenes);
    // startScene, finalScene and levels recur from SimpleSceneListData, while the other three keys
    // are particular to this list. Nothing here ties isDifficultyScaleData to stageDifficultyData,
    // so a file that means to use both has to give both.
    ComponentRegistry::RegisterData<MultiSceneListData>(MultiSceneListData::TYPE_NAME)
        .Field("isDifficultyScaleData", &MultiSceneListData::isDifficultyScaleData)
        .Field("stageDifficultyData", &MultiSceneListData::stageDifficultyData)
        .Field("startScene", &MultiSceneListData::startScene)
        .Field("inbetweenScene", &MultiSceneListData::inbetweenScene)
        .Field("finalScene", &MultiSceneListData::finalScene)
        .Field("levels", &MultiSceneListData::levels);
}

// Hands the registry the registration functions by address, then installs the interstitial
// shortcut. A component needs both parts, its RegisterType and a line here: with the line missing
// the code still builds, but this function does not pass the type on. The list does not follow the
// order of the definitions, so search for a type by name before adding it, to keep it from being
// listed twice.
void RegisterGameplayTypes() {
    // RegisterType is static and takes no arguments, so its address is an ordinary function
    // pointer and no Spline has to exist to call it.
    Engine::ComponentRegistry::AddStaticRegistration(&Spline::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SplinePlacer::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PatternMovement::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&Pattern::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&GameProgressManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SimpleBank::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&UpgradeManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&OfflineEarningsPopUp::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&UpgradeButton::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ResourcesManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ResourcesWidget::RegisterType);
    // Brings in ExpData and its LevelData as well, since Experience's function registers them.
    Engine::ComponentRegistry::AddStaticRegistration(&Experience::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ExperienceManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ExperienceWidget::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ScoreManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ScoreWidget::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&Ranking::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&RankedPlayer::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&RankingCell::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&RankingWidget::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&RealTimeRankingWidget::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&FakeSplashScreen::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ExecuteOnTrigger::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ExecuteOnTrigger2D::RegisterType);
    // Analytics defines its RegisterType in Analytics.cpp, beside its other methods, instead of in
    // this file; just the address is needed here.
    Engine::ComponentRegistry::AddStaticRegistration(&Analytics::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&CameraAutoFit::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&KillMePlease::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&HideCursor::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&MatchBoxCollider::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&AndroidAdIcon::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&TextWriter::RegisterType);
    // Covers TimeAction too, which is registered inside TimerWidget's function.
    Engine::ComponentRegistry::AddStaticRegistration(&TimerWidget::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&CoinWidget::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SoundToggleWidget::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SimplePaletteManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&GhostManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&GhostPlayer::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&VelocityBody::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&FlockManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&FlockAgent::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ZBGameplayDeprecated::Chunk::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(
        &ZBGameplayDeprecated::ScenarioManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SplineDrawer::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&RoadMesh::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PatternDrawer::RegisterType);
    // CosmeticData is handed over through its free function. Leave this line out and the component
    // lines below still compile, but the data type is no longer registered from this list.
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterCosmeticData);
    Engine::ComponentRegistry::AddStaticRegistration(&CosmeticManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&CosmeticButton::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&ProgressRewardItem::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PopUpProgressReward::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PrizeManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PopUpPrizeBox::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PrizeBoxCell::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PrizeBoxKeyCell::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PopUpCosmeticUnlock::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&TouchArea::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&OffsetControl::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&VirtualJoystick::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&InterstitialManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PopupClearInterstitial::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&TryShowAmbientAd::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&LevelOrderManager::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SceneHandler::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SceneRoot::RegisterType);
    // One entry stands for the seven scene list types. A further data type of that kind goes into
    // the function itself and needs no line here.
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterSceneListTypes);
    // The game facade's interstitial shortcut comes to the toolkit's manager.
    ZBCore::ServiceFactories::Get().showInterstitialShortcut = [](const std::string& location,
                                                                  std::function<void()> finished) {
        // The lambda captures nothing and asks for the manager when the shortcut is used, not when
        // it is installed. It can therefore be set before a manager exists, and it keeps no
        // pointer that could outlive one.
        if (InterstitialManager* manager = InterstitialManager::Instance()) {
            // The callback is moved into the manager, which decides from here on when it runs.
            // Unlike the branch below, this one does not test it first, so TryShowAd may be given
            // an empty one.
            manager->TryShowAd(location, std::move(finished));
        } else if (finished) {
            // Lets a caller that waits for the end of the ad go on although none was shown. The
            // branch tests finished first because calling an empty std::function throws
            // std::bad_function_call.
            finished();  // quitting: nothing is shown
        }
    };
}

}  // namespace ZBGameplay
