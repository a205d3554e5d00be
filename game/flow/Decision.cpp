/*
 * Ties a decision's members to the field names used in data files. The strings are the file
 * format, so renaming one here cuts off data written under the old name.
 */
#include "game/flow/Decision.h"

#include "platform/engine/ComponentRegistry.h"

void Decision::RegisterType() {
    Engine::ComponentRegistry::RegisterData<Decision>(TYPE_NAME)
        .Field("name", &Decision::name)
        .Field("buttonType", &Decision::buttonType)
        .Field("passBtnText", &Decision::passBtnText)
        .Field("passBtnTextLocalisedKey", &Decision::passBtnTextLocalisedKey)
        .Field("failBtnText", &Decision::failBtnText)
        .Field("failBtnTxtLocalisedKey", &Decision::failBtnTxtLocalisedKey)
        .Field("taserEnabled", &Decision::taserEnabled)
        .Field("reverseBtnOrder", &Decision::reverseBtnOrder);
}
