#pragma once

#include "orvix/Device.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvix {

class NoCasePaths;

namespace detail {
struct sfModelAccess;
}

// One shape file of the simulator (.s): text or binary, plain or zlib-compressed. Writing
// fileName loads it; info tells how the load went.
class sfModel {
public:
    sfModel();
    ~sfModel();
    sfModel(const sfModel&) = delete;
    sfModel& operator=(const sfModel&) = delete;

    // The path last written. Writing it loads the named file; the outcome is in info.
    QString fileName() const;
    void setFileName(const QString& fName);

    // File Loading Info - blank of OK
    QString info() const;

    // Returns uncompressed file in a byte array. Return values >0 indicate an error.
    // 0: bData holds the payload (expanded when the file is compressed); above 0: a file
    // error number, with "Error <number> <description>" in info; below 0: zlib's code.
    std::int32_t readFile(const QString& fName, std::vector<std::uint8_t>& bData);

    // The device the model makes its buffers, textures and state blocks on; set it before
    // loading. A model loaded without one keeps its resources on a device of its own that
    // has no display, so it still answers every query.
    std::shared_ptr<Device> d3dd() const;
    void setD3dd(std::shared_ptr<Device> device);

    // Texture options, read by the next load. loadAceFiles false: no texture is loaded.
    // force16BitTexture: uncompressed images are kept in 16-bit formats.
    // textureSearchPath: "If a texture is not found in the same folder as the S file, this ;
    // delimited string is scanned." Each entry is put directly in front of the image name.
    bool loadAceFiles() const;
    void setLoadAceFiles(bool on);
    bool force16BitTexture() const;
    void setForce16BitTexture(bool on);
    QString textureSearchPath() const;
    void setTextureSearchPath(const QString& path);
    // The file a texture load takes for image `name`: beside the last shape read, else
    // through each entry of textureSearchPath, letter case aside; empty when it is nowhere.
    // `paths` keeps folder listings between calls, for a batch of shapes.
    QString findTexture(const QString& name, NoCasePaths* paths = nullptr) const;

    // Levels of detail count from 1; outside 1..numLODs the answers are 0.
    std::int32_t numLODs() const;
    float lodRange(std::int32_t lod) const;
    std::int32_t lodPolys(std::int32_t lod) const;
    std::int32_t lodPrims(std::int32_t lod) const;
    // Pass values by reference to return the coordinates of the centre and radius of the
    // model view sphere.
    void getSphere(float& x, float& y, float& z, float& rad) const;
    // The box around the triangles of LOD `lod`, counted from 0, each placed by its node
    // chain; 9999 / -9999 when there are none. Returns 0, or 9 (subscript out of range)
    // with the arguments untouched when `lod` is outside 0..numLODs - 1.
    std::int32_t getBoundingBox(float& minX, float& minY, float& minZ, float& maxX, float& maxY,
                                float& maxZ, std::int32_t lod = 0) const;
    // Images count from 0. False, with the arguments untouched, outside 0..nTextures - 1.
    std::int32_t nTextures() const;
    bool getTexInfo(std::int32_t Index, QString& Desc, QString& fmt, std::int32_t& width,
                    std::int32_t& height, bool& loaded) const;
    // Sets the main position and orientation of the model.
    void setMatrix(const D3DMATRIX& m);

    // Load ACE file into Texture8 structure. doNotUse: the image's index in the texture
    // info, whose format and size are then filled, or -1. Nothing when the file is not
    // found, cannot be read or is refused.
    TexturePtr loadAce(const QString& fName, std::int32_t doNotUse = -1);
    // The texture of image Index (from 0); nothing outside 0..nTextures - 1.
    TexturePtr getTexture(std::int32_t Index) const;
    // Puts tx in every texture slot of image Index and drops the recorded state blocks;
    // ignored outside 0..nTextures - 1.
    void setTexture(std::int32_t Index, TexturePtr tx);
    // setTexture(i, m.getTexture(i)) for every image of this model.
    void shareTextures(const sfModel& m);
    // Forgets the recorded state blocks without deleting them, after a device reset has.
    void ResetState();

    // renders the object onto the current device within a BeginScene/EndScene pair.
    // lod counts from 1 (outside 1..numLODs nothing is drawn); animTime below 0 draws the
    // static pose, 0 up to 1 the place in the animation. Returns the first device error.
    HRESULT showModel(std::int32_t lod = 1, float animTime = -1);
    // This can be called if the sfModel object is not being used in an sfCanvas Control.
    // Clears to `colour`, draws LOD `lod` and presents; false when the device cannot draw.
    bool defaultRender(std::int32_t lod = 1, D3DCOLOR colour = 0x4030);
    // Accepted and ignored: triggered parts keep their static pose.
    void triggerAnim(const QString& node, float rate);

    // The first animation: frame count and frame rate, 0 when the shape has none.
    std::int32_t animationFrames() const;
    std::int32_t animationRate() const;

private:
    friend struct detail::sfModelAccess;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orvix
