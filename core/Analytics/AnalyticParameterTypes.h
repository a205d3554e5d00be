/*
 * Defines the vocabulary of the typed records: each parameter is a small class tying a key text to
 * one value type. Setters in BaseSchema use the class in two ways. The templated ones check the
 * argument against ValueType while compiling, and the boxed one compares Type() with the index of
 * the variant at run time. Both take the key from an instance that the pool creates on first use
 * and then shares between all records, so the classes must stay stateless.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>

namespace ZBAnalytics::Analytics {

// A boxed parameter value: null, text, 32- or 64-bit int, 32- or 64-bit float, bool. The kind
// is part of the value: an int32 is never taken for an int64 parameter.
using AnalyticValue =
    std::variant<std::monostate, std::string, std::int32_t, std::int64_t, float, double, bool>;

// The definition of one record parameter: its wire name and the one value type it accepts.
class BaseParameterType {
public:
    // Needed because the pool destroys its instances through pointers to this base.
    virtual ~BaseParameterType() = default;
    // Virtual so that code holding only the base, such as BaseSchema::SetBoxed, can find the key
    // to write.
    virtual std::string Name() const = 0;
    // The index of the accepted type in AnalyticValue.
    virtual std::size_t Type() const = 0;
};

// The numbers follow the order of the alternatives in AnalyticValue. Reordering or inserting a
// type there without changing them here would make the boxed setter refuse good values or accept
// wrong ones.
template <class T>
constexpr std::size_t AnalyticValueIndex() {
    // The match is exact, without conversions. A type outside the list gets 0, the index of the
    // null alternative, so a parameter declared with one would match only a null box, for which
    // SetBoxed stores nothing.
    if constexpr (std::is_same_v<T, std::string>)
        return 1;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return 2;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return 3;
    else if constexpr (std::is_same_v<T, float>)
        return 4;
    else if constexpr (std::is_same_v<T, double>)
        return 5;
    else if constexpr (std::is_same_v<T, bool>)
        return 6;
    else
        return 0;
}

// A fixed parameter: a stateless class whose name is known at compile time.
template <class T>
class FixedParameter : public BaseParameterType {
public:
    using ValueType = T;
    // Derived from the same T as ValueType, so the compile-time and run-time checks agree. A float
    // parameter reports 4, and a box holding a double, index 5, is refused.
    std::size_t Type() const override { return AnalyticValueIndex<T>(); }
};

// The key exists twice on purpose: NAME can be used without an instance, as BaseSchema does when
// it stores an empty player id, and Name() serves callers that only hold the base. The use
// supplies the closing semicolon.
#define ANALYTIC_PARAMETER(Class, WireName, ValueT)        \
    class Class final : public FixedParameter<ValueT> {    \
    public:                                                \
        static constexpr const char* NAME = WireName;      \
        std::string Name() const override { return NAME; } \
    }

// The registry of every parameter the typed records know, one nested class each, and a pool
// holding one instance of each class used.
class AnalyticParameterTypes {
public:
    // Text parameters come first, down to GameVendorID. The key is the literal, not the class
    // name: renaming a class leaves exported records alone, while editing the literal changes
    // them.
    ANALYTIC_PARAMETER(AppActionContext, "app_action_context", std::string);
    ANALYTIC_PARAMETER(AppActionID, "app_action_id", std::string);
    ANALYTIC_PARAMETER(AppActionType, "app_action_type", std::string);
    // The ad records store the mediator here.
    ANALYTIC_PARAMETER(AppAdContext, "app_ad_context", std::string);
    ANALYTIC_PARAMETER(AppAdCountry, "app_ad_country", std::string);
    ANALYTIC_PARAMETER(AppAdCurrency, "app_ad_currency", std::string);
    ANALYTIC_PARAMETER(AppAdData, "app_ad_data", std::string);
    ANALYTIC_PARAMETER(AppAdGroupID, "app_ad_group_id", std::string);
    ANALYTIC_PARAMETER(AppAdGroupName, "app_ad_group_name", std::string);
    ANALYTIC_PARAMETER(AppAdGroupType, "app_ad_group_type", std::string);
    ANALYTIC_PARAMETER(AppAdID, "app_ad_id", std::string);
    ANALYTIC_PARAMETER(AppAdImpressionID, "app_ad_impression_id", std::string);
    ANALYTIC_PARAMETER(AppAdLocation, "app_ad_location", std::string);
    ANALYTIC_PARAMETER(AppAdMopubJson, "app_ad_mopub_json", std::string);
    ANALYTIC_PARAMETER(AppAdNetworkName, "app_ad_network_name", std::string);
    ANALYTIC_PARAMETER(AppAdNetworkPlacementID, "app_ad_network_placement_id", std::string);
    ANALYTIC_PARAMETER(AppAdPrecision, "app_ad_precision", std::string);
    ANALYTIC_PARAMETER(AppAdProvider, "app_ad_provider", std::string);
    // In the ad records this holds the interaction, for example "clicked", and not the format,
    // which AdNoFillSchema puts under AppAdUnitFormat.
    ANALYTIC_PARAMETER(AppAdType, "app_ad_type", std::string);
    ANALYTIC_PARAMETER(AppAdUniqueId, "app_ad_unique_id", std::string);
    ANALYTIC_PARAMETER(AppAdUnitFormat, "app_ad_unit_format", std::string);
    ANALYTIC_PARAMETER(AppAdUnitID, "app_ad_unit_id", std::string);
    ANALYTIC_PARAMETER(AppAdUnitName, "app_ad_unit_name", std::string);
    ANALYTIC_PARAMETER(AppAdVersion, "app_ad_version", std::string);
    ANALYTIC_PARAMETER(AppAttributionContext, "app_attribution_context", std::string);
    ANALYTIC_PARAMETER(AppAttributionType, "app_attribution_type", std::string);
    ANALYTIC_PARAMETER(AppCampaignID, "app_campaign_id", std::string);
    ANALYTIC_PARAMETER(AppCampaignTenjinCampaignName, "app_campaign_tenjin_campaign_name",
                       std::string);
    ANALYTIC_PARAMETER(AppCampaignType, "app_campaign_type", std::string);
    ANALYTIC_PARAMETER(AppCreativeID, "app_creative_id", std::string);
    ANALYTIC_PARAMETER(AppCreativeTargetGameID, "app_creative_target_game_id", std::string);
    ANALYTIC_PARAMETER(AppInstallID, "app_install_id", std::string);
    // Export overwrites this with the record's event name, so a value set by hand does not
    // survive.
    ANALYTIC_PARAMETER(EventInfoType, "event_info_type", std::string);
    // The key reads "join" where the class reads "Joint"; a lookup by text needs the literal.
    ANALYTIC_PARAMETER(EventJointID, "event_join_id", std::string);
    ANALYTIC_PARAMETER(GameAdvertiserID, "game_advertiser_id", std::string);
    ANALYTIC_PARAMETER(GameAppsFlyerID, "game_appsflyer_id", std::string);
    ANALYTIC_PARAMETER(GameCurrencyContext, "game_currency_context", std::string);
    ANALYTIC_PARAMETER(GameCurrencyType, "game_currency_type", std::string);
    ANALYTIC_PARAMETER(GameDeviceCountry, "game_device_country", std::string);
    ANALYTIC_PARAMETER(GameDeviceModel, "game_device_model", std::string);
    ANALYTIC_PARAMETER(GameDeviceOS, "game_device_os", std::string);
    ANALYTIC_PARAMETER(GameDevicePlatform, "game_device_platform", std::string);
    ANALYTIC_PARAMETER(GameDeviceProcessorType, "game_device_processor_type", std::string);
    ANALYTIC_PARAMETER(GameDeviceType, "game_device_type", std::string);
    ANALYTIC_PARAMETER(GameDeviceVersion, "game_device_version", std::string);
    ANALYTIC_PARAMETER(GameInfoID, "game_info_id", std::string);
    ANALYTIC_PARAMETER(GameItemContext, "game_item_context", std::string);
    ANALYTIC_PARAMETER(GameItemType, "game_item_type", std::string);
    ANALYTIC_PARAMETER(GameLevelContext, "game_level_context", std::string);
    ANALYTIC_PARAMETER(GameLevelID, "game_level_id", std::string);
    ANALYTIC_PARAMETER(GameLevelType, "game_level_type", std::string);
    ANALYTIC_PARAMETER(GameMLName, "game_ml_name", std::string);
    ANALYTIC_PARAMETER(GameMLQuestion, "game_ml_question", std::string);
    ANALYTIC_PARAMETER(GameMLTreatmentGroup, "game_ml_treatment_group", std::string);
    ANALYTIC_PARAMETER(GameMLValue, "game_ml_value", std::string);
    // The common parameters write this key even when no player is known, with a default-built
    // JsonValue in place of text. GetDictValue then gives an empty string.
    ANALYTIC_PARAMETER(GamePlayerID, "game_player_id", std::string);
    ANALYTIC_PARAMETER(GameSegmentId, "game_segment_id", std::string);
    // Comes from AnalyticsSession and is a text; AppSessionID below is the engine's own session
    // number, a separate 64-bit value.
    ANALYTIC_PARAMETER(GameSessionID, "game_session_id", std::string);
    ANALYTIC_PARAMETER(GameStageContext, "game_stage_context", std::string);
    ANALYTIC_PARAMETER(GameStageEnvObjectID, "game_stage_env_object_id", std::string);
    ANALYTIC_PARAMETER(GameStageEnvObjectType, "game_stage_env_object_type", std::string);
    ANALYTIC_PARAMETER(GameStageID, "game_stage_id", std::string);
    ANALYTIC_PARAMETER(GameStageItem, "game_stage_item", std::string);
    ANALYTIC_PARAMETER(GameStageOutcome, "game_stage_outcome", std::string);
    ANALYTIC_PARAMETER(GameStagePlayerObjectID, "game_stage_player_object_id", std::string);
    ANALYTIC_PARAMETER(GameStagePlayerObjectType, "game_stage_player_object_type", std::string);
    ANALYTIC_PARAMETER(GameStageRewardID, "game_stage_reward_id", std::string);
    ANALYTIC_PARAMETER(GameStageRewardType, "game_stage_reward_type", std::string);
    ANALYTIC_PARAMETER(GameStageType, "game_stage_type", std::string);
    ANALYTIC_PARAMETER(GameVendorID, "game_vendor_id", std::string);
    // 32-bit integers, down to GameStageValue. Passing a std::int64_t does not compile, and a box
    // holding one is dropped, so narrowing has to be an explicit cast at the caller.
    ANALYTIC_PARAMETER(AppActionValue, "app_action_value", std::int32_t);
    ANALYTIC_PARAMETER(AppAdGroupPriority, "app_ad_group_priority", std::int32_t);
    ANALYTIC_PARAMETER(AppAdImpressionsCount, "app_ad_impressions_count", std::int32_t);
    ANALYTIC_PARAMETER(AppAdPartitionIndex, "app_ad_partition_index", std::int32_t);
    ANALYTIC_PARAMETER(AppAdStageIndex, "app_ad_stage_index", std::int32_t);
    ANALYTIC_PARAMETER(AppAdValue, "app_ad_value", std::int32_t);
    ANALYTIC_PARAMETER(AppAttributionValue, "app_attribution_value", std::int32_t);
    ANALYTIC_PARAMETER(AppCampaignImpressionIndex, "app_campaign_impression_index", std::int32_t);
    ANALYTIC_PARAMETER(EventInfoTimezoneOffset, "event_info_timezone_offset", std::int32_t);
    // GetDictValue gives 0 both for a stored 0 and for a count that was left out; HasDictValue
    // tells them apart.
    ANALYTIC_PARAMETER(GameBootCount, "game_boot_count", std::int32_t);
    ANALYTIC_PARAMETER(GameDeviceScreenHeight, "game_device_screen_height", std::int32_t);
    ANALYTIC_PARAMETER(GameDeviceScreenWidth, "game_device_screen_width", std::int32_t);
    ANALYTIC_PARAMETER(GameDeviceSystemMemory, "game_device_system_memory", std::int32_t);
    ANALYTIC_PARAMETER(GameItemValue, "game_item_value", std::int32_t);
    ANALYTIC_PARAMETER(GameLevelValue, "game_level_value", std::int32_t);
    ANALYTIC_PARAMETER(GameStageBalance, "game_stage_balance", std::int32_t);
    ANALYTIC_PARAMETER(GameStageCount, "game_stage_count", std::int32_t);
    ANALYTIC_PARAMETER(GameStageEnvObjectCount, "game_stage_env_object_count", std::int32_t);
    ANALYTIC_PARAMETER(GameStageEnvObjectDamage, "game_stage_env_object_damage", std::int32_t);
    ANALYTIC_PARAMETER(GameStageEnvObjectHealth, "game_stage_env_object_health", std::int32_t);
    ANALYTIC_PARAMETER(GameStagePlayerObjectCount, "game_stage_player_object_count", std::int32_t);
    ANALYTIC_PARAMETER(GameStagePlayerObjectDamage, "game_stage_player_object_damage",
                       std::int32_t);
    ANALYTIC_PARAMETER(GameStagePlayerObjectHealth, "game_stage_player_object_health",
                       std::int32_t);
    ANALYTIC_PARAMETER(GameStagePosition, "game_stage_position", std::int32_t);
    ANALYTIC_PARAMETER(GameStageScore, "game_stage_score", std::int32_t);
    ANALYTIC_PARAMETER(GameStageValue, "game_stage_value", std::int32_t);
    // 64-bit integers, down to GameStageDuration. Epoch times in milliseconds need the width:
    // 1,700,000,000,000 is far above the 32-bit limit of 2,147,483,647. A plain 5 is an int and
    // must be cast before it is accepted.
    ANALYTIC_PARAMETER(AppAdLoadTime, "app_ad_load_time", std::int64_t);
    ANALYTIC_PARAMETER(AppSessionID, "app_session_id", std::int64_t);
    // Written when the record is built, while EventInfoSubmitted is written at export, so their
    // difference is how long the record waited.
    ANALYTIC_PARAMETER(EventInfoCreated, "event_info_created", std::int64_t);
    ANALYTIC_PARAMETER(EventInfoSubmitted, "event_info_submitted", std::int64_t);
    ANALYTIC_PARAMETER(GameCurrencyAdjustment, "game_currency_adjustment", std::int64_t);
    ANALYTIC_PARAMETER(GameCurrencyBalance, "game_currency_balance", std::int64_t);
    ANALYTIC_PARAMETER(GameStageDuration, "game_stage_duration", std::int64_t);
    // Single-precision values, down to GameStageProgression. The literal 0.5 is a double and does
    // not compile here; 0.5f does.
    ANALYTIC_PARAMETER(AppAdBid, "app_ad_bid_usd", float);
    ANALYTIC_PARAMETER(AppAttributionCummulative, "app_attribution_cummulative", float);
    ANALYTIC_PARAMETER(AppCampaignBid, "app_campaign_bid", float);
    ANALYTIC_PARAMETER(AppCampaignLtv, "app_campaign_ltv", float);
    ANALYTIC_PARAMETER(AppCampaignProbability, "app_campaign_probability", float);
    ANALYTIC_PARAMETER(AppUserLtv, "app_user_ltv", float);
    ANALYTIC_PARAMETER(GameDeviceScreenDPI, "game_device_screen_dpi", float);
    ANALYTIC_PARAMETER(GameDeviceScreenSize, "game_device_screen_size", float);
    ANALYTIC_PARAMETER(GameLoadDuration, "game_load_duration", float);
    ANALYTIC_PARAMETER(GameSettingsDuration, "game_settings_duration", float);
    ANALYTIC_PARAMETER(GameStageDistance, "game_stage_distance", float);
    ANALYTIC_PARAMETER(GameStageProgression, "game_stage_progression", float);
    // The only double, so here it is 0.5 that compiles and 0.5f that does not.
    ANALYTIC_PARAMETER(AppAdPublisherRevenue, "app_ad_publisher_revenue", double);
    // Flags accept a bool and not an int such as 1. A missing flag reads as false through
    // GetDictValue.
    ANALYTIC_PARAMETER(AppActionAccepted, "app_action_accepted", bool);
    ANALYTIC_PARAMETER(AppAdNoFill, "app_ad_no_fill", bool);
    ANALYTIC_PARAMETER(AppAdSimulation, "app_ad_simulation", bool);
    ANALYTIC_PARAMETER(GameSettingsReceived, "game_settings_received", bool);
    ANALYTIC_PARAMETER(GameStageRewardUsed, "game_stage_reward_used", bool);

    // The pooled instance of P, made on first use.
    template <class P>
    static const P& GetParameterType() {
        // Indexing inserts an empty slot for a class not seen before, which the next line detects
        // and fills. The key is the class itself, so two classes never share a slot, even with
        // equal key texts.
        auto& slot = s_typesPool[std::type_index(typeid(P))];
        if (!slot) slot = std::make_unique<P>();
        // The unchecked cast holds because the slot for P is only ever filled with a P. The object
        // lives on the heap, so the reference stays valid while the map grows.
        return static_cast<const P&>(*slot);
    }
    // Counts the distinct classes used since the last reset. Reading a parameter adds to it as
    // well as writing one.
    static std::size_t PoolSize() { return s_typesPool.size(); }
    // Ends the life of every instance, so a reference obtained earlier must not be used
    // afterwards. Records already built keep their values, since setters take the name and hold on
    // to no instance; later calls refill the pool.
    static void ResetPool() { s_typesPool.clear(); }

private:
    // Inline, so all translation units share one map. It has no lock, so calls that touch it must
    // not overlap.
    static inline std::unordered_map<std::type_index, std::unique_ptr<BaseParameterType>>
        s_typesPool;
};

#undef ANALYTIC_PARAMETER

}  // namespace ZBAnalytics::Analytics
