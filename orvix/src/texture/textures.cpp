// The model's texture slots: loading an ACE file for one image, and reading, replacing
// and sharing what the slots hold.

#include "errors.h"
#include "sfModel_p.h"
#include "shape/container.h"
#include "texture/ace_loader.h"

namespace orvix {

// Each step that can come up empty returns null at once: no file found, a file that cannot be
// read, an unpack result other than 0, or a payload that decodeAce refuses.
TexturePtr sfModel::Private::loadAce(const QString& fName, model::TexInfo* info) {
    const QString path = texture::findAceFile(fName, folder, textureSearchPath);
    if (path.isEmpty()) return nullptr;
    // Read as shapes are, without touching info: a texture that cannot be read leaves its
    // slot empty and the shape loaded.
    ErrorCode error{};
    const auto file = shape::readWholeFile(path, error);
    std::vector<std::uint8_t> payload;
    if (!file || shape::unpackContainer(*file, payload) != 0) return nullptr;
    const auto image = texture::decodeAce(payload);
    if (!image) return nullptr;
    // info is filled before the device texture is made. It therefore describes the file even when
    // createTexture then throws.
    if (info) {
        info->format = texture::formatDescription(image->header);
        info->width = static_cast<std::int32_t>(image->header.width);
        info->height = static_cast<std::int32_t>(image->header.height);
    }
    return texture::createTexture(device(), *image, force16BitTexture);
}

QString sfModel::findTexture(const QString& name, NoCasePaths* paths) const {
    return texture::findAceFile(name, d->folder, d->textureSearchPath, paths);
}

TexturePtr sfModel::loadAce(const QString& fName, std::int32_t doNotUse) {
    auto& infos = d->model.texInfo;
    // doNotUse is read as an index into texInfo; outside 0 to size - 1, no info is written.
    model::TexInfo* info = doNotUse >= 0 && static_cast<std::size_t>(doNotUse) < infos.size()
                               ? &infos[static_cast<std::size_t>(doNotUse)]
                               : nullptr;
    // Failure and std::bad_alloc become null; any other exception passes on to the caller.
    try {
        return d->loadAce(fName, info);
    } catch (const Failure&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TexturePtr sfModel::getTexture(std::int32_t Index) const {
    const model::ModelData& m = d->model;
    if (Index < 0 || static_cast<std::size_t>(Index) >= m.texInfo.size()) return nullptr;
    // A negative firstSlot means the image is in no slot.
    const std::int32_t slot = m.texInfo[static_cast<std::size_t>(Index)].firstSlot;
    return slot >= 0 ? m.textures[static_cast<std::size_t>(slot)] : nullptr;
}

void sfModel::setTexture(std::int32_t Index, TexturePtr tx) {
    model::ModelData& m = d->model;
    if (Index < 0 || static_cast<std::size_t>(Index) >= m.texInfo.size()) return;
    // An image may fill several slots, and every slot whose slotImage equals Index takes tx.
    for (std::size_t slot = 0; slot < m.textures.size(); ++slot)
        if (m.slotImage[slot] == Index) m.textures[slot] = tx;
    // The recorded blocks hold the old texture.
    d->dropStateBlocks(false);
}

void sfModel::shareTextures(const sfModel& m) {
    // An index that m lacks gives null from getTexture, which empties those slots here.
    for (std::int32_t i = 0; i < nTextures(); ++i)
        setTexture(i, m.getTexture(i));
}

void sfModel::ResetState() {
    // true: the handles are zeroed without asking the device to delete them.
    d->dropStateBlocks(true);
}

void sfModel::Private::dropStateBlocks(bool forget) {
    // With neither device present, the handles are only zeroed.
    Device* dev = d3dd ? d3dd.get() : ownDevice.get();
    for (model::Lod& lod : model.lods)
        for (model::SubObject& so : lod.subObjects)
            for (model::TriangleList& list : so.lists) {
                // Handle 0 means no recorded block, so it is never deleted. Zeroing it afterwards
                // makes a second call do nothing.
                if (list.stateBlock != 0 && !forget && dev) dev->DeleteStateBlock(list.stateBlock);
                list.stateBlock = 0;
            }
}

} // namespace orvix
