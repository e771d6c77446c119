#pragma once

#include "model/model_data.h"
#include "orvix/sfModel.h"

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace orvix {

// What an sfModel holds. Loading fills it in stages: the file's payload becomes a block
// stream, and the model is built from that stream.
struct sfModel::Private {
    ~Private(); // deletes the recorded state blocks on the device
    QString fileName;
    QString info;
    // Absolute folder of the last shape read; the shape's textures are looked up there.
    QString folder;
    // The block stream of the last load that got that far: 16 bytes of header, then the
    // shape block. A failed load leaves the one before it.
    std::vector<std::uint8_t> blockStream;

    // The model built from the block stream, and how the whole of it is placed.
    model::ModelData model;
    D3DMATRIX mainMatrix = identityMatrix();
    std::shared_ptr<Device> d3dd;
    std::shared_ptr<Device> ownDevice; // for loads without a host device
    bool loadAceFiles = true;
    bool force16BitTexture = false;
    QString textureSearchPath;
    // Builds the model from blockStream; throws Failure and keeps the old model on error.
    void buildModel();
    Device& device();
    // Finds, reads and decodes an ACE file and makes its texture; fills `info` when given.
    TexturePtr loadAce(const QString& fName, model::TexInfo* info);
    // Deletes every recorded state block on the device (forget: only drops the handles).
    void dropStateBlocks(bool forget);

    // Everything a load does after readFile has brought in the payload.
    void loadPayload(std::vector<std::uint8_t> data);
    void enterFolderOf(const QString& path);
};

namespace detail {

// The internal door to a model, for the library's own tests, benchmarks and fuzzers.
struct sfModelAccess {
    static const std::vector<std::uint8_t>& blockStream(const sfModel& m) {
        return m.d->blockStream;
    }
    static const QString& folder(const sfModel& m) { return m.d->folder; }
    static const model::ModelData& model(const sfModel& m) { return m.d->model; }
    // A load from the bytes of a whole file, as writing fileName does after reading it
    // (the folder textures are looked up from stays where it is).
    static void loadFileBytes(sfModel& m, std::span<const std::uint8_t> file);
};

} // namespace detail

} // namespace orvix
