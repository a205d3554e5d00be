/*
 * Tracks world objects and, once per late update, places one indicator for each. AddTarget and
 * RemoveTarget act on the current instance and keep two parallel vectors in step: m_targets holds
 * the objects, m_targetData their indicator, flags and callbacks. Place then does the work for one
 * index: it tests whether the target is in view, runs the callbacks, decides whether the indicator
 * shows, and sets its position, rotation and scale.
 */
#include "game/ui/OnScreenIndicators.h"

#include "platform/camera/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

using Engine::Vector3;

void OnScreenIndicators::RegisterType() {
    Engine::ComponentRegistry::Register<OnScreenIndicators>(TYPE_NAME)
        .Field("m_indicatorModel", &OnScreenIndicators::m_indicatorModel)
        .Field("m_rotate", &OnScreenIndicators::m_rotate)
        .Field("m_forceShowOnScreen", &OnScreenIndicators::m_forceShowOnScreen)
        .Field("m_clearOnScreenExit", &OnScreenIndicators::m_clearOnScreenExit)
        .Field("m_projectDirection", &OnScreenIndicators::m_projectDirection)
        .Field("m_scaleWithDistance", &OnScreenIndicators::m_scaleWithDistance)
        .Field("m_edgeBuffer", &OnScreenIndicators::m_edgeBuffer)
        .Field("m_projectionStep", &OnScreenIndicators::m_projectionStep)
        .Field("m_maxScale", &OnScreenIndicators::m_maxScale)
        .Field("m_minScale", &OnScreenIndicators::m_minScale);
}

void OnScreenIndicators::OnCreate() {
    const float w = static_cast<float>(Engine::Screen::width());
    const float h = static_cast<float>(Engine::Screen::height());
    // The glide speed is a share of the screen diagonal, in units per late update: 1920 by 1080
    // has a diagonal of about 2203, which gives about 11. It is worked out once, so a later change
    // of screen size does not alter it.
    m_moveSpeedScaled = MOVE_SPEED * std::sqrt(w * w + h * h);
    s_currentInstance = this;
}

void OnScreenIndicators::OnDestroy() {
    // A newer instance may have taken over already; the check keeps an older one from clearing it.
    if (s_currentInstance.Get() == this) s_currentInstance = nullptr;
}

void OnScreenIndicators::AddTarget(Engine::GameObject* target, Callback enterScreenCallback,
                                   Callback exitScreenCallback) {
    OnScreenIndicators* self = s_currentInstance.Get();
    if (!self || !target) return;
    // Each push here needs its partner at the end of the method, because Place uses one index for
    // both vectors. Adding the same object twice makes two entries.
    self->m_targets.emplace_back(target);
    TargetData data;
    // Without a model the entry is still kept, so the target's callbacks work with no indicator to
    // show.
    if (const Engine::GameObject* model = self->m_indicatorModel.Get())
        data.indicator = Engine::GameObject::Instantiate(*model, &self->gameObject());
    if (Engine::GameObject* copy = data.indicator.Get()) copy->SetActive(false);
    data.enterScreenCallback = std::move(enterScreenCallback);
    data.exitScreenCallback = std::move(exitScreenCallback);
    self->m_targetData.push_back(std::move(data));
}

void OnScreenIndicators::RemoveTarget(Engine::GameObject* target) {
    OnScreenIndicators* self = s_currentInstance.Get();
    if (!self || !target) return;
    for (std::size_t i = 0; i < self->m_targets.size(); ++i) {
        if (self->m_targets[i].Get() != target) continue;
        // The copy is destroyed before the entry is erased, since the entry holds the reference
        // used to reach it. Only the first matching entry goes, so a target added twice needs two
        // calls.
        if (Engine::GameObject* indicator = self->m_targetData[i].indicator.Get())
            Engine::GameObject::Destroy(indicator);
        self->m_targets.erase(self->m_targets.begin() + static_cast<std::ptrdiff_t>(i));
        self->m_targetData.erase(self->m_targetData.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void OnScreenIndicators::Enter(TargetData& data) {
    if (data.onScreenNotified) return;
    // Set before the callback runs and not cleared afterwards, which is what limits the callback
    // to one run per entry.
    data.onScreenNotified = true;
    if (data.enterScreenCallback) data.enterScreenCallback();
}

void OnScreenIndicators::Exit(TargetData& data) {
    // Never before the target was first seen, and only once.
    if (!data.onScreenNotified || data.outOfScreenNotified) return;
    data.outOfScreenNotified = true;
    if (data.exitScreenCallback) data.exitScreenCallback();
}

void OnScreenIndicators::OnLateUpdate() {
    for (std::size_t i = 0; i < m_targetData.size(); ++i) {
        // While hidden, Place is not called at all, so no enter or exit callback runs until the
        // indicators are shown again.
        if (s_showing) {
            Place(i);
        } else if (Engine::GameObject* indicator = m_targetData[i].indicator.Get()) {
            indicator->SetActive(false);
        }
    }
}

namespace {

bool Inside(const Vector3& v) {
    return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

}  // namespace

void OnScreenIndicators::Place(std::size_t index) {
    TargetData& data = m_targetData[index];
    Engine::GameObject* target = m_targets[index].Get();
    Engine::GameObject* indicator = data.indicator.Get();
    Engine::Camera* camera = Engine::Camera::main();
    // With no target or no camera there is nothing to measure: the indicator is hidden, and the
    // flags and callbacks stay untouched.
    if (!target || !camera) {
        if (indicator) indicator->SetActive(false);
        return;
    }
    Vector3 p = target->transform().position();
    Vector3 v = camera->WorldToViewportPoint(p);
    const bool onScreen = Inside(v);
    if (onScreen) {
        // Drops the cached projection, so the next time the target leaves the view a new point is
        // searched for.
        data.projectionCalculated = false;
        m_wasOnScreen = true;
        Enter(data);
        data.onceOnScreen = true;
    } else {
        if (m_projectDirection) {
            // Once found, the point is reused as a fixed world position, even if the target moves
            // on, until the target itself comes into view.
            if (data.projectionCalculated) {
                p = data.projectedPosition;
                v = camera->WorldToViewportPoint(p);
            } else {
                const Vector3 step = target->transform().forward() * m_projectionStep;
                bool found = false;
                // Walks along the target's forward direction until a point falls in view. With a
                // step of 1 that reaches at most 1000 units; if none is found, the last point
                // tried is used for this placement and the walk starts afresh at the next update.
                for (int i = 0; i < MAX_ITERATIONS; ++i) {
                    p = p + step;
                    v = camera->WorldToViewportPoint(p);
                    if (Inside(v)) {
                        // Stopping on the last step counts as not found: search again.
                        found = i < MAX_ITERATIONS - 1;
                        break;
                    }
                }
                data.projectedPosition = p;
                data.projectionCalculated = found;
            }
        }
        Exit(data);
    }
    // Checked only now, so that targets without an indicator have already had their callbacks.
    if (!indicator) return;
    // With both flags off, the indicator shows only while the target is out of view. With
    // m_clearOnScreenExit it shows before the first sighting and while in view, then hides once
    // the target has left. m_forceShowOnScreen alone keeps it shown in both cases.
    if ((!onScreen && data.onceOnScreen && m_clearOnScreenExit) ||
        (onScreen && !m_forceShowOnScreen && !m_clearOnScreenExit)) {
        indicator->SetActive(false);
        return;
    }

    const float w = static_cast<float>(Engine::Screen::width());
    const float h = static_cast<float>(Engine::Screen::height());
    const Vector3 s = camera->WorldToScreenPoint(p);
    // Offset from the screen centre as a fraction of the screen size: the middle of the right edge
    // gives (0.5, 0).
    const Engine::Vector2 n((s.x - w / 2.0f) / w, (s.y - h / 2.0f) / h);

    // The screen size stands in when this element's parent has no UI rectangle.
    Engine::Rect r(0, 0, w, h);
    if (Engine::Transform* parent = transform().parent())
        if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(parent)) r = rect->rect();
    const float rw = r.width, rh = r.height;
    // Scales the screen position to the rectangle, keeps it inside the buffer and makes it
    // relative to the centre. For a width of 800 on a 1600 screen, 1700 becomes 850, is held to
    // 750 and ends as 350. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow: a width of 80 with a buffer of 50 would give 30.
    const float x =
        std::clamp(s.x * rw / w, m_edgeBuffer, std::max(m_edgeBuffer, rw - m_edgeBuffer)) -
        rw / 2.0f;
    const float y =
        std::clamp(s.y * rh / h, m_edgeBuffer, std::max(m_edgeBuffer, rh - m_edgeBuffer)) -
        rh / 2.0f;
    Engine::Transform& t = indicator->transform();
    const Vector3 goal(x, y, 0.0f);
    // Jumps straight to the goal when m_wasOnScreen is set; otherwise it moves toward it by at
    // most m_moveSpeedScaled.
    t.SetLocalPosition(
        m_wasOnScreen ? goal : Vector3::MoveTowards(t.localPosition(), goal, m_moveSpeedScaled));
    if (m_rotate) {
        // The angle is measured from straight up, so a goal directly above the centre gives no
        // turn.
        const float a = Engine::Vector2::SignedAngle(Engine::Vector2::up(), Engine::Vector2(x, y));
        t.SetLocalRotation(Engine::Quaternion::AngleAxis(-a, Vector3::back()));
    }
    if (m_scaleWithDistance) {
        const float d = n.magnitude();
        // Full size near the centre, shrinking outward. With limits 1 and 2, a distance of 0.5
        // gives k = 1 and scale 2, 0.75 gives 1.5, and from 1 on the scale stays at 1.
        const float k =
            std::clamp((m_maxScale - m_minScale) * DOUBLE_SCREEN_SIZE * d, m_minScale, m_maxScale);
        const float scale = m_maxScale - k + m_minScale;
        const Vector3 goalScale(scale, scale, scale);
        t.SetLocalScale(m_wasOnScreen
                            ? goalScale
                            : Vector3::MoveTowards(t.localScale(), goalScale, SCALE_SPEED));
    }
    // Activated last, so it appears with its new position, rotation and scale already set.
    indicator->SetActive(true);
    m_wasOnScreen = false;
}
