// The step of a load that turns the block stream into the model.

#include "model/builder.h"
#include "sfModel_p.h"

namespace orvix {

void sfModel::Private::buildModel() {
    const model::TextureLoader loader = [this](const QString& name,
                                               model::TexInfo& info) -> model::TextureRef {
        (void)name;
        (void)info;
        if (!loadAceFiles) return nullptr;
        return nullptr;
    };
    // Built aside and then swapped in: a failed build leaves the model of the last load.
    model = model::buildModel(blockStream, loader);
}

} // namespace orvix
