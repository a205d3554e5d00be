/*
 * Pairs AddTarget with RemoveTarget, noting in m_added whether an indicator component existed to
 * take the target.
 */
#include "game/ui/OnScreenIndicatorTarget.h"

#include "game/ui/OnScreenIndicators.h"

void OnScreenIndicatorTarget::OnFirstFrame() {
    m_added = OnScreenIndicators::currentInstance() != nullptr;
    OnScreenIndicators::AddTarget(&gameObject());
}

void OnScreenIndicatorTarget::OnDestroy() {
    if (m_added) OnScreenIndicators::RemoveTarget(&gameObject());
}
