// The step of a load that turns the block stream into the model, and the model's device.

#include "model/builder.h"
#include "sfModel_p.h"

namespace orvix {

sfModel::Private::~Private() {
    dropStateBlocks(false);
}

Device& sfModel::Private::device() {
    if (d3dd) return *d3dd;
    if (!ownDevice) ownDevice = Device::createHeadless();
    return *ownDevice;
}

void sfModel::Private::buildModel() {
    const model::TextureLoader loader = [this](const QString& name,
                                               model::TexInfo& info) -> model::TextureRef {
        return loadAceFiles ? loadAce(name, &info) : nullptr;
    };
    // Built aside and then swapped in: a failed build leaves the model of the last load.
    model::ModelData built = model::buildModel(blockStream, device(), loader);
    dropStateBlocks(false);
    model = std::move(built);
}

std::shared_ptr<Device> sfModel::d3dd() const {
    return d->d3dd;
}

void sfModel::setD3dd(std::shared_ptr<Device> device) {
    d->dropStateBlocks(false);
    d->d3dd = std::move(device);
}

} // namespace orvix
